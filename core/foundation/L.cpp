/*
 * Finds texts by key in per-language packs and fills their named placeholders. A Catalog is built
 * from the language list and the pack file names; a pack is parsed when first asked for and the
 * result kept behind a lock. An Engine holds the current language and its chain of packs, ending
 * in English, and a lookup walks that chain until it meets a non-empty text. A language change
 * resolves the tag, swaps language and chain together under a lock and then notifies listeners.
 * The free functions forward to one process-wide Engine or do the template and plural work it
 * relies on.
 */
#include "core/foundation/L.h"

#include "core/foundation/JSONParser.h"
#include "core/foundation/LanguageTags.h"
#include "core/foundation/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace vantrop::L {

namespace {

const QString autoTag = QStringLiteral("auto");
const QString unknownErrorKey = QStringLiteral("error.unknown");

// An empty file gives an empty array, an unreadable one gives nothing, so callers can tell them
// apart.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<JSONValue> parseJSON(QByteArray bytes)
{
    // A leading UTF-8 byte order mark is cut off before parsing; the argument is a copy, so the
    // caller's bytes stay as they were.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    try {
        return JSONParser::parse(bytes);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
}

// A missing member and a member that is no string both give nothing.
std::optional<QString> stringMember(const JSONObject& object, const QString& name)
{
    if (const OptionalRef<JSONValue> value = object.value(name))
        return value->stringValue();
    return std::nullopt;
}

// One scalar of a text: its value and the UTF-16 units it spans. A lone surrogate is a scalar of its own.
struct Scalar {
    char32_t value;
    qsizetype start;
    qsizetype length;
};

// `i` must be below the text's size. Callers step on by the returned length, which is 2 only for a
// complete surrogate pair.
Scalar scalarAt(const QString& text, qsizetype i)
{
    const QChar unit = text.at(i);
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(i + 1)), i, 2};
    return {unit.unicode(), i, 1};
}

// Decides which characters may stand in a placeholder name: {user_name2} qualifies, while a space
// or a hyphen ends the name. Characters beyond U+FFFF are refused outright.
bool isPlaceholderScalar(char32_t value)
{
    if (value > 0xFFFF)
        return false;
    switch (QChar::category(value)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

QChar pseudoLetter(QChar c)
{
    // The two strings are matched by position, so they must keep the same length and order.
    static const QString plain = QStringLiteral("aeioucnstgAEIOUCNSTG");
    static const QString accented = QStringLiteral("áéîöüçñšţĝÁÉÎÖÜÇÑŠŢĜ");
    const qsizetype index = plain.indexOf(c);
    return index < 0 ? c : accented.at(index);
}

// Gives the number that selects a plural form. A missing or non-numeric "count" gives nothing, and
// lookup then tries the bare key only.
std::optional<double> countOf(const Args& args)
{
    const auto it = args.constFind(QStringLiteral("count"));
    if (it == args.constEnd())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed(*it).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// An empty text counts as missing, so an untranslated entry lets the next pack in the chain
// answer.
std::optional<QString> nonEmptyText(const Texts& texts, const QString& key)
{
    const auto it = texts.constFind(key);
    if (it == texts.constEnd() || it->isEmpty())
        return std::nullopt;
    return *it;
}

Locked<std::function<QStringList()>>& preferredLanguagesProvider()
{
    // Created on the first call, so it is ready whenever a provider is set, even during static
    // initialisation.
    static Locked<std::function<QStringList()>> provider;
    return provider;
}

} // namespace

// ---- Catalog ----

Catalog Catalog::load(const QString& sharedDir, const QString& localesDir)
{
    Catalog catalog;
    loadLanguageRows(catalog, sharedDir);
    loadPacks(catalog, {sharedDir, localesDir});
    return catalog;
}

void Catalog::loadLanguageRows(Catalog& catalog, const QString& sharedDir)
{
    const QString path = sharedDir + QStringLiteral("/languages.json");
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        throw BundleError("the languages list " + path.toStdString() + " cannot be read");
    const std::optional<JSONValue> root = parseJSON(*bytes);
    if (!root)
        throw BundleError("the languages list " + path.toStdString() + " is not valid JSON");
    const OptionalRef<JSONValue> languages = root->member(QStringLiteral("languages"));
    const OptionalRef<JSONArray> elements = languages ? languages->arrayValue() : std::nullopt;
    if (!elements)
        throw BundleError("the languages list " + path.toStdString() + " has no \"languages\" array");

    // A broken list is fatal, but a single element that is no object or has no tag is just
    // skipped.
    for (const JSONValue& element : *elements) {
        const OptionalRef<JSONObject> object = element.objectValue();
        if (!object)
            continue;
        const std::optional<QString> tag = stringMember(*object, QStringLiteral("tag"));
        if (!tag)
            continue;
        // The row table is a hash and has no order, so the list's own order is kept here for
        // availableLanguages.
        catalog.order.append(*tag);
        LanguageRow row{
            *tag,
            stringMember(*object, QStringLiteral("nativeName")).value_or(*tag),
            stringMember(*object, QStringLiteral("plural")).value_or(QStringLiteral("none")),
            stringMember(*object, QStringLiteral("uiFallback")),
            stringMember(*object, QStringLiteral("base")),
        };
        catalog.rows.insert(*tag, std::move(row));
    }
}

void Catalog::loadPacks(Catalog& catalog, const QStringList& dirs)
{
    const QString suffix = QStringLiteral(".json");
    for (const QString& dir : dirs) {
        QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([&](const QString& name) { return !name.endsWith(suffix); });
        std::sort(names.begin(), names.end());
        for (const QString& name : names) {
            const QString base = name.chopped(suffix.size());
            // Only a file whose base name is already a normalized tag counts as a pack. Paths are
            // appended shared directory first, which sets the precedence readPack applies.
            if (LanguageTags::normalize(base) == base)
                catalog.m_packFiles[base].append(dir + QLatin1Char('/') + name);
        }
    }
    catalog.m_read->withLock([](QHash<QString, std::optional<Texts>>& read) { read.clear(); });
    // Each chain ends in English and errorText falls back on this key, so loading stops here if
    // either is missing. The call also leaves the English pack in the cache.
    const Texts english = catalog.pack(englishTag);
    if (english.isEmpty() || !english.contains(unknownErrorKey))
        throw BundleError("no English pack with \"error.unknown\" in " + dirs.join(QStringLiteral(", ")).toStdString());
}

// Merges the tag's files key by key, a later file winning: {a: 1, b: 2} followed by {b: 3}, with
// string values, gives a = 1 and b = 3. Files that cannot be read or hold no object are skipped;
// if none is usable the result is nothing, whereas an empty object still counts as a pack.
std::optional<Texts> Catalog::readPack(const QString& tag) const
{
    std::optional<Texts> texts;
    for (const QString& path : m_packFiles.value(tag)) {
        const std::optional<QByteArray> bytes = readFile(path);
        if (!bytes)
            continue;
        const std::optional<JSONValue> value = parseJSON(*bytes);
        const OptionalRef<JSONObject> object = value ? value->objectValue() : std::nullopt;
        if (!object)
            continue;
        if (!texts)
            texts.emplace();
        for (const auto& [key, member] : object->entries()) {
            if (std::optional<QString> text = member.stringValue())
                texts->insert(key, *text);
        }
    }
    return texts;
}

std::optional<Texts> Catalog::readOnce(const QString& tag) const
{
    // Tags without files are turned away before the cache, so arbitrary tags cannot make it grow.
    if (!m_packFiles.contains(tag))
        return std::nullopt;
    using Read = QHash<QString, std::optional<Texts>>;
    // A failed read is cached too, as an empty optional, so `known` is needed to tell "read, no
    // pack" from "not read yet".
    bool known = false;
    std::optional<Texts> texts = m_read->withLock([&](const Read& read) {
        const auto it = read.constFind(tag);
        known = it != read.constEnd();
        return known ? *it : std::nullopt;
    });
    if (known)
        return texts;
    // Read outside the lock: two threads asking at once read the same files, and the first answer stays.
    texts = readPack(tag);
    return m_read->withLock([&](Read& read) {
        // Another thread may have stored its answer since the first look; that one is returned and
        // this thread's copy is dropped.
        const auto it = read.constFind(tag);
        return it == read.constEnd() ? *read.insert(tag, texts) : *it;
    });
}

Texts Catalog::pack(const QString& tag) const
{
    // A tag without a pack and a pack without texts look alike here; hasPack tells them apart.
    return readOnce(tag).value_or(Texts());
}

bool Catalog::hasPack(const QString& tag) const
{
    return readOnce(tag).has_value();
}

QStringList Catalog::packTags() const
{
    QStringList tags;
    for (auto it = m_packFiles.cbegin(); it != m_packFiles.cend(); ++it) {
        // Having files is not enough: hasPack parses them, so the first call may read every pack
        // from disk.
        if (hasPack(it.key()))
            tags.append(it.key());
    }
    std::sort(tags.begin(), tags.end());
    return tags;
}

// Lists the tags to search, most specific first. If x has base y, and y has no base but uiFallback
// z, the result is x, y, z, English. The contains test ends the walk when rows refer back to each
// other.
QStringList Catalog::chainTags(const QString& tag) const
{
    QStringList tags;
    std::optional<QString> current = tag;
    while (current && !tags.contains(*current)) {
        tags.append(*current);
        const auto row = rows.constFind(*current);
        if (row == rows.constEnd())
            break;
        current = row->base ? row->base : row->uiFallback;
    }
    // English is moved to the end even if the walk met it earlier, so it cannot hide the texts of
    // the other tags.
    tags.removeAll(englishTag);
    tags.append(englishTag);
    return tags;
}

QList<Pack> Catalog::chainPacks(const QString& tag) const
{
    QList<Pack> chain;
    for (const QString& member : chainTags(tag)) {
        // Tags without a usable pack drop out of the chain, but the order stays.
        if (std::optional<Texts> texts = readOnce(member))
            chain.append(Pack{member, std::move(*texts)});
    }
    return chain;
}

// Follows the same links as chainTags, base before uiFallback, but stops at the first tag that has
// a pack. An unknown tag, a dead end or a circle of rows gives English.
QString Catalog::resolveTag(const QString& tag) const
{
    QSet<QString> visited;
    QString current = tag;
    while (true) {
        if (visited.contains(current))
            return englishTag;
        visited.insert(current);
        if (hasPack(current))
            return current;
        const auto row = rows.constFind(current);
        if (row == rows.constEnd())
            return englishTag;
        if (row->base)
            current = *row->base;
        else if (row->uiFallback)
            current = *row->uiFallback;
        else
            return englishTag;
    }
}

QString Catalog::pluralRule(const QString& tag) const
{
    const auto row = rows.constFind(tag);
    // pluralForm answers `other` for "none", so a tag without a row never takes the singular form.
    return row == rows.constEnd() ? QStringLiteral("none") : row->plural;
}

// ---- Engine ----

Engine::Engine(Catalog catalog, NotificationCenter& center)
    : m_catalog(std::move(catalog)), m_center(center),
      m_state(State{englishTag, m_catalog.chainPacks(englishTag), false})
{}

QString Engine::lookup(const QString& key, const Args& args, const std::optional<QString>& fallback,
                       const std::optional<State>& in) const
{
    // Works on a copy, so the whole lookup sees one language and its matching chain even if
    // setLanguage runs meanwhile.
    const State state = in ? *in : m_state.get();
    const std::optional<double> count = countOf(args);

    std::optional<QString> found;
    for (const Pack& pack : state.chain) {
        if (count) {
            // The rule comes from the pack being searched, not from the current language, because
            // a text found in the English pack needs the English plural rule. For key "files" and
            // count 1 under "one-other", the order is files_one, files_other, files, and only then
            // the next pack.
            const QString form = pluralForm(m_catalog.pluralRule(pack.tag), *count) == PluralForm::one
                                     ? QStringLiteral("_one")
                                     : QStringLiteral("_other");
            found = nonEmptyText(pack.texts, key + form);
            if (!found)
                found = nonEmptyText(pack.texts, key + QStringLiteral("_other"));
        }
        if (!found)
            found = nonEmptyText(pack.texts, key);
        if (found)
            break;
    }
    // The fallback, or else the key itself, is returned as it stands: no placeholders are filled
    // and no pseudo letters applied.
    if (!found)
        return fallback.value_or(key);

    QString result = *found;
    // Comes before filling, so that only the text is accented and the inserted values stay
    // readable.
    if (state.language == pseudoTag)
        result = pseudoLocalize(result);
    if (!args.isEmpty())
        result = fillPlaceholders(parseTemplate(result), args);
    return result;
}

QString Engine::text(const QString& key, const Args& args) const
{
    return lookup(key, args);
}

QString Engine::textWithFallback(const QString& key, const Args& args, const QString& fallback) const
{
    return lookup(key, args, fallback);
}

QString Engine::textInLanguage(const QString& key, const Args& args, const QString& language) const
{
    // A tag that cannot be normalized counts as English. The current language is left alone, since
    // the state is built for this one lookup.
    const QString target = m_catalog.resolveTag(LanguageTags::normalize(language).value_or(englishTag));
    return lookup(key, args, std::nullopt, stateFor(target));
}

QString Engine::errorText(const std::optional<QString>& code, const Args& args,
                          const std::optional<QString>& fallback) const
{
    // The text for the code wins, then a non-blank fallback, then the unknown-error text. `args`
    // is applied only to the code's own text.
    const QString base = fallback && isNotBlank(*fallback) ? *fallback : text(unknownErrorKey);
    if (code && !code->isEmpty())
        return lookup(QStringLiteral("error.") + *code, args, base);
    return base;
}

bool Engine::hasText(const QString& key) const
{
    const QList<Pack> chain = m_state.withLock([](const State& state) { return state.chain; });
    // Tests the key exactly as given and adds no plural suffix, so a text stored only as key_one
    // and key_other is not found under the plain key.
    return std::any_of(chain.cbegin(), chain.cend(),
                       [&](const Pack& pack) { return nonEmptyText(pack.texts, key).has_value(); });
}

QString Engine::language() const
{
    return m_state.withLock([](const State& state) { return state.language; });
}

QString Engine::setLanguage(const std::optional<QString>& tag)
{
    QString target;
    // While pseudo is not allowed, its tag is resolved like an ordinary one. No tag, an empty tag
    // and "auto" all follow the system.
    if (tag && *tag == pseudoTag && allowPseudo())
        target = pseudoTag;
    else if (!tag || tag->isEmpty() || *tag == autoTag)
        target = systemLanguage();
    else
        target = m_catalog.resolveTag(LanguageTags::normalize(tag).value_or(englishTag));

    // Built before taking the lock because it may read files. The pseudo language has no chain of
    // its own and uses the English one.
    const QList<Pack> chain = m_catalog.chainPacks(target == pseudoTag ? englishTag : target);
    const bool changed = m_state.withLock([&](State& state) {
        if (state.language == target)
            return false;
        // Both fields change under one lock, so no reader sees a language with another's chain;
        // allowPseudo is left as it was.
        state.language = target;
        state.chain = chain;
        return true;
    });
    // Listeners are told after the lock is released, so they can ask for texts at once. Setting
    // the language already in use sends nothing.
    if (changed) {
        m_changes.emit(target);
        m_center.post(languageDidChange, QVariantMap{{QStringLiteral("language"), target}});
    }
    return target;
}

QString Engine::systemLanguage() const
{
    return m_catalog.resolveTag(LanguageTags::firstSupportedOrEnglish(preferredLanguages()));
}

bool Engine::allowPseudo() const
{
    return m_state.withLock([](const State& state) { return state.allowPseudo; });
}

void Engine::setAllowPseudo(bool allow)
{
    // Takes effect at the next setLanguage call; a pseudo language already in use stays.
    m_state.withLock([allow](State& state) { state.allowPseudo = allow; });
}

QStringList Engine::availableLanguages() const
{
    QStringList tags;
    for (const QString& tag : m_catalog.order) {
        if (m_catalog.hasPack(tag))
            tags.append(tag);
    }
    return tags;
}

QString Engine::nativeName(const QString& tag) const
{
    const auto row = m_catalog.rows.constFind(tag);
    return row == m_catalog.rows.constEnd() ? tag : row->nativeName;
}

QString Engine::languageName(const QString& tag) const
{
    // The tag itself is the fallback, so a language without a translated name still shows
    // something.
    return lookup(QStringLiteral("lang.name.") + tag, {}, tag);
}

State Engine::stateFor(const QString& language) const
{
    // The flag is a filler here, as lookup reads only the language and the chain.
    return State{language, m_catalog.chainPacks(language), false};
}

// ---- Process-wide L ----

Engine& shared()
{
    // Built once, on first use, even when several threads arrive together. qFatal ends the
    // process, which is why the catch branch returns nothing.
    static Engine engine([] {
        try {
            return Catalog::load(QStringLiteral(":/core/Shared"), QStringLiteral(":/core/Locales"));
        } catch (const BundleError& error) {
            qFatal("Localisation resources are broken: %s", error.what());
        }
    }());
    return engine;
}

QString text(const QString& key, const Args& args)
{
    return shared().text(key, args);
}

QString text(const QString& key, const Args& args, const Fallback& fallback)
{
    return shared().textWithFallback(key, args, fallback.text);
}

QString text(const QString& key, const Args& args, const InLanguage& language)
{
    return shared().textInLanguage(key, args, language.tag);
}

QString errorText(const std::optional<QString>& code, const Args& args, const std::optional<QString>& fallback)
{
    return shared().errorText(code, args, fallback);
}

// Turns strings and numbers into placeholder values; members of other kinds are left out, so their
// placeholders stay visible in the text.
Args textArgs(const JSONObject& members)
{
    Args args;
    for (const auto& [name, value] : members.entries()) {
        if (std::optional<QString> text = value.stringValue()) {
            args.insert(name, *text);
        } else if (std::optional<double> number = value.numberValue()) {
            const double n = *number;
            // Whole numbers are printed without exponent or decimals: 3.0 gives "3" and 2.5 gives
            // "2.5". The bound keeps the cast within qint64, which ends near 9.22e18.
            if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 9.2e18)
                args.insert(name, QString::number(static_cast<qint64>(n)));
            else
                args.insert(name, QString::number(n, 'g', QLocale::FloatingPointShortest));
        }
    }
    return args;
}

bool hasText(const QString& key)
{
    return shared().hasText(key);
}

QString lookup(const QString& key, const Args& args, const std::optional<QString>& fallback,
               const std::optional<State>& in)
{
    return shared().lookup(key, args, fallback, in);
}

QString language()
{
    return shared().language();
}

QString setLanguage(const std::optional<QString>& tag)
{
    return shared().setLanguage(tag);
}

QString systemLanguage()
{
    return shared().systemLanguage();
}

bool allowPseudo()
{
    return shared().allowPseudo();
}

void setAllowPseudo(bool allow)
{
    shared().setAllowPseudo(allow);
}

QStringList availableLanguages()
{
    return shared().availableLanguages();
}

QString nativeName(const QString& tag)
{
    return shared().nativeName(tag);
}

QString languageName(const QString& tag)
{
    return shared().languageName(tag);
}

EventSource<QString>& changes()
{
    return shared().changes();
}

QStringList preferredLanguages()
{
    // The provider is copied out first, so it runs without the lock held.
    const std::function<QStringList()> provider = preferredLanguagesProvider().get();
    return provider ? provider() : QLocale::system().uiLanguages();
}

void setPreferredLanguagesProvider(std::function<QStringList()> provider)
{
    preferredLanguagesProvider().set(std::move(provider));
}

// ---- Templates, pseudo-locale, plural rule ----

QList<Part> parseTemplate(const QString& text)
{
    // "Hi {name}!" becomes text "Hi ", placeholder "name", text "!". A text part stands before
    // each placeholder and at the end, even if empty, so "{a}{b}" gives five parts.
    QList<Part> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const Scalar scalar = scalarAt(text, i);
        if (scalar.value == U'{') {
            qsizetype j = i + 1;
            while (j < text.size()) {
                const Scalar next = scalarAt(text, j);
                if (!isPlaceholderScalar(next.value))
                    break;
                j += next.length;
            }
            // "{}", "{a b}" and an unclosed "{a" fail this test. The brace then becomes plain text
            // and scanning resumes right behind it, so "{{name}" still yields the placeholder
            // after a literal brace.
            if (j > i + 1 && j < text.size() && text.at(j) == QLatin1Char('}')) {
                parts.append(Part::text(literal));
                parts.append(Part::placeholder(text.mid(i + 1, j - i - 1)));
                literal.clear();
                i = j + 1;
                continue;
            }
        }
        literal.append(QStringView(text).mid(scalar.start, scalar.length));
        i += scalar.length;
    }
    parts.append(Part::text(literal));
    return parts;
}

QString fillPlaceholders(const QList<Part>& parts, const Args& args)
{
    QString result;
    for (const Part& part : parts) {
        if (part.kind == Part::Kind::text) {
            result += part.value;
            continue;
        }
        const auto it = args.constFind(part.value);
        // An unknown name is put back with its braces. Inserted values are not scanned again, so a
        // value containing "{x}" appears as it is.
        result += it == args.constEnd() ? QLatin1Char('{') + part.value + QLatin1Char('}') : *it;
    }
    return result;
}

// Placeholders keep their names and braces so that lookup can still fill them: "Save {name}"
// becomes "［Šávé {name}··］".
QString pseudoLocalize(const QString& text)
{
    QString result = QStringLiteral("［");
    qsizetype count = 0;
    for (const Part& part : parseTemplate(text)) {
        if (part.kind == Part::Kind::placeholder) {
            result += QLatin1Char('{') + part.value + QLatin1Char('}');
            continue;
        }
        count += part.value.size();
        for (const QChar c : part.value)
            result += pseudoLetter(c);
    }
    // max(1, ceil(0.4 × count)) in integer arithmetic.
    const qsizetype padding = std::max<qsizetype>(1, (2 * count + 4) / 5);
    result += QString(padding, QChar(0x00B7));
    result += QStringLiteral("］");
    return result;
}

PluralForm pluralForm(const QString& rule, double count)
{
    if (rule == u"one-other")
        return count == 1.0 ? PluralForm::one : PluralForm::other;
    // Drops the fraction first, so 0, 1 and 1.5 are `one` and 2 is `other`; under "one-other" only
    // exactly 1 is `one`.
    if (rule == u"pt")
        return std::fabs(std::trunc(count)) <= 1.0 ? PluralForm::one : PluralForm::other;
    return PluralForm::other;
}

} // namespace vantrop::L
