/*
 * Plays the server of a client's API in one process. find() picks a row of the route table by
 * method and path, answer() calls that row's member function with the request and the caller's
 * address, and the handler returns a JSON envelope or, for audio, raw bytes. Tokens carry the
 * address inside them, so a session needs no table of its own. Account data lives in memory behind
 * state(), which takes in what loadLibrary() read at construction; a handler that changes entries
 * or records must call storeLibrary() afterwards or the change is lost with the process. The
 * language handlers share one small phrase table through render(), and the record handlers share
 * putRecord(), which recomputes a record's counts on each store.
 */
#include "support/standin/Demo.h"

#include "support/standin/DemoWriting.h"

#include "core/account/PasswordPolicy.h"
#include "core/foundation/JSONParser.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <QtEndian>

#include <cmath>

namespace vantrop::standin {
namespace {

// translate() and express() add this after render() and asSentence() have run, so the mark takes
// no part in phrase matching or in capitalizing the first letter.
const QString mark = QStringLiteral("[stand-in] ");
// The namespace for the version 5 UUIDs made from addresses. The same address gives the same id in
// each run, and the library file is keyed by these ids, so a changed value would leave stored
// libraries without an owner.
const QUuid userNamespace = QUuid::fromString(QStringLiteral("6f1c3c9e-4b7d-4a59-9a3e-2f8e0d5b7c41"));

// The demo categories: two top-level ones, one child, one more top-level.
struct DemoCategory {
    const char* id;
    // Null for a top-level category; otherwise the id of another row of the table.
    const char* parentId;
    const char* name;
    // The names from the top level down, joined by " / ". It is written out by hand, so renaming a
    // parent means changing the path of its children too.
    const char* path;
    // The position among siblings, not in the whole table: "Meetings" has 1 because it is the
    // first child of "Work".
    int sortOrder;
};
// suggestCategories() refers to these rows by index (0 is "Daily life", 3 is "Travel"), so a row
// may be reordered or inserted only together with the indexes there.
constexpr DemoCategory demoCategories[] = {
    {"0b9a5c2e-5a11-4c00-8000-000000000001", nullptr, "Daily life", "Daily life", 1},
    {"0b9a5c2e-5a11-4c00-8000-000000000002", nullptr, "Work", "Work", 2},
    {"0b9a5c2e-5a11-4c00-8000-000000000003", "0b9a5c2e-5a11-4c00-8000-000000000002", "Meetings", "Work / Meetings", 1},
    {"0b9a5c2e-5a11-4c00-8000-000000000004", nullptr, "Travel", "Travel", 3},
};

// The grammar points every demo account starts with.
const char* const pointIds[] = {"3c1d2e4f-0000-4a00-8000-0000000000a1", "3c1d2e4f-0000-4a00-8000-0000000000a2"};
// Written in lower case because the handlers lower an id from the path before they compare it with
// this one.
const char* const seedRecordId = "3c1d2e4f-0000-4a00-8000-0000000000b1";

// The demo's phrase book: a few everyday words and phrases in English and the languages the demo translates into.
// Everything the demo translates or phrases is marked as stand-in output; words the table lacks stay as they are.
struct Phrase {
    // No column of a row may be empty: render() looks at the first character of each form, and an
    // empty form would match without moving the scan forward. The texts are UTF-8 and are decoded
    // as such.
    const char* en;
    const char* zh;
    const char* ja;
    const char* es;
    const char* fr;
    const char* de;
};
// The rows need no order by length, since render() sorts its own copy. Among forms of equal length
// the earlier row is tried first.
constexpr Phrase phrases[] = {
    {"good morning", "早上好", "おはようございます", "buenos días", "bonjour", "guten Morgen"},
    {"good night", "晚安", "おやすみなさい", "buenas noches", "bonne nuit", "gute Nacht"},
    {"thank you very much", "非常感谢", "どうもありがとうございます", "muchas gracias", "merci beaucoup",
     "vielen Dank"},
    {"thank you", "谢谢", "ありがとう", "gracias", "merci", "danke"},
    {"see you tomorrow", "明天见", "また明日", "hasta mañana", "à demain", "bis morgen"},
    {"how are you", "你好吗", "お元気ですか", "cómo estás", "comment ça va", "wie geht es dir"},
    {"excuse me", "打扰一下", "すみません", "disculpe", "excusez-moi", "Entschuldigen Sie"},
    {"where is the station", "车站在哪里", "駅はどこですか", "dónde está la estación", "où est la gare",
     "wo ist der Bahnhof"},
    {"hello", "你好", "こんにちは", "hola", "salut", "hallo"},
    {"goodbye", "再见", "さようなら", "adiós", "au revoir", "auf Wiedersehen"},
    {"please", "请", "お願いします", "por favor", "s'il vous plaît", "bitte"},
    {"sorry", "对不起", "ごめんなさい", "lo siento", "désolé", "Entschuldigung"},
    {"meeting", "会议", "会議", "reunión", "réunion", "Besprechung"},
    {"tomorrow", "明天", "明日", "mañana", "demain", "morgen"},
    {"today", "今天", "今日", "hoy", "aujourd'hui", "heute"},
    {"friend", "朋友", "友達", "amigo", "ami", "Freund"},
    {"coffee", "咖啡", "コーヒー", "café", "café", "Kaffee"},
    {"water", "水", "水", "agua", "eau", "Wasser"},
    {"book", "书", "本", "libro", "livre", "Buch"},
    {"harbour", "港口", "港", "puerto", "port", "Hafen"},
    {"train", "火车", "電車", "tren", "train", "Zug"},
    {"ticket", "票", "切符", "billete", "billet", "Fahrkarte"},
    {"weather", "天气", "天気", "tiempo", "temps", "Wetter"},
    {"cat", "猫", "猫", "gato", "chat", "Katze"},
    {"dog", "狗", "犬", "perro", "chien", "Hund"},
};

// The columns of the phrase book: the language tags each one stands for (by their first subtag).
enum class Column { en, zh, ja, es, fr, de };
// The order counts beyond lookup: render() builds its forms in it, so where two languages write a
// word alike, the earlier column is the one reported. "水" is both Chinese and Japanese and counts
// as Chinese when both are searched.
constexpr std::pair<const char*, Column> columnTags[] = {
    {"en", Column::en}, {"zh", Column::zh}, {"ja", Column::ja},
    {"es", Column::es}, {"fr", Column::fr}, {"de", Column::de},
};

// Gives the cell of one row and column as UTF-8 bytes; callers must decode it with fromUtf8().
const char* phraseIn(const Phrase& phrase, Column column)
{
    switch (column) {
    case Column::en:
        return phrase.en;
    case Column::zh:
        return phrase.zh;
    case Column::ja:
        return phrase.ja;
    case Column::es:
        return phrase.es;
    case Column::fr:
        return phrase.fr;
    case Column::de:
        return phrase.de;
    }
    // Reached only by a value outside the enumerators, because each case returns.
    return phrase.en;
}

// Gives no column for an empty tag or for a language the phrase book lacks; translate() relies on
// that to leave the text as it is.
std::optional<Column> columnOf(const QString& tag)
{
    // Region and script are cut off at either separator: "zh-Hans" and "zh_CN" both become "zh",
    // and "pt-BR" becomes "pt", which has no column.
    const QString first = tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    for (const auto& [name, column] : columnTags) {
        if (first == QLatin1String(name))
            return column;
    }
    return std::nullopt;
}

// The reverse of columnOf(), giving the bare first subtag: Column::zh becomes "zh", not "zh-Hans".
QString tagOf(Column column)
{
    for (const auto& [name, c] : columnTags) {
        if (c == column)
            return QString::fromLatin1(name);
    }
    // "und" is the standard language tag for an undetermined language.
    return QStringLiteral("und");
}

// Decides where words end for render(). Accented letters count as Latin letters, while digits,
// spaces and apostrophes do not, so "cat" is found in "cat's" but not in "cats".
bool isLatinLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

// The text with the phrase book's phrases of the `from` columns replaced by those of `to`, longest phrase first;
// a phrase of Latin letters is found only as whole words. Also gives the phrases found (source, English) and the
// column the first one was found in.
struct Rendered {
    // The whole input, with the stretches that matched no phrase copied over unchanged.
    QString text;
    // In order of appearance, with repeats kept. The source side has the spelling and case of the
    // input, the English side those of the table.
    QList<std::pair<QString, QString>> found;
    // Empty exactly when nothing was found.
    std::optional<Column> source;
};

// Scans from left to right and takes the first form that fits at each position. For example, "Good
// morning, friend" from English into German gives "Guten Morgen, Freund".
Rendered render(const QString& text, const QList<Column>& from, Column to)
{
    // One spelling to search for, with the row it came from. The pointer goes into the constant
    // phrase table, so it stays valid for as long as the static list that holds it.
    struct Form {
        QString text;
        const Phrase* phrase;
        Column column;
    };
    // Built once with the forms of every column; which columns count is decided per call in the
    // loop below, so one sorted list serves all directions.
    static const QList<Form> forms = [] {
        QList<Form> all;
        for (const Phrase& phrase : phrases) {
            for (const auto& [name, column] : columnTags)
                all.append(Form{QString::fromUtf8(phraseIn(phrase, column)), &phrase, column});
        }
        // Longer forms must come first, or "thank you" (9 units) would match inside "thank you
        // very much" (19 units) and leave "very much" behind. The sort is stable so that ties keep
        // the order of the rows and columns.
        std::stable_sort(all.begin(), all.end(),
                         [](const Form& a, const Form& b) { return a.text.size() > b.text.size(); });
        return all;
    }();
    Rendered result;
    qsizetype i = 0;
    while (i < text.size()) {
        const Form* match = nullptr;
        // Looks at the input, not at the text built so far, so a replacement just written cannot
        // change where a word begins.
        const bool startsWord = i == 0 || !isLatinLetter(text[i - 1]);
        for (const Form& form : forms) {
            // The comparison ignores case, so "HELLO" is found too. A form longer than what is
            // left of the text does not match, which keeps the index computed next within range.
            if (!from.contains(form.column) || !QStringView(text).sliced(i).startsWith(form.text, Qt::CaseInsensitive))
                continue;
            const qsizetype end = i + form.text.size();
            // The first letter of the form stands for its script. Chinese and Japanese forms skip
            // the whole-word test because those languages are written without spaces between
            // words.
            const bool latin = isLatinLetter(form.text.front());
            // Both ends must be free of Latin letters: "cat" is refused in "catalog" because of
            // the "a" after it, and in "bobcat" because of the "b" before it. Reaching the end of
            // the text counts as a free end.
            if (latin && (!startsWord || (end < text.size() && isLatinLetter(text[end]))))
                continue;
            // The first hit is the longest one, thanks to the sort, so the search can stop here.
            match = &form;
            break;
        }
        // Copies one UTF-16 unit and tries again at the next. A surrogate pair is copied in two
        // steps and comes out whole.
        if (!match) {
            result.text += text[i++];
            continue;
        }
        QString replacement = QString::fromUtf8(phraseIn(*match->phrase, to));
        // A capital in the input is carried over, but a capital in the table is not lowered:
        // "Hello" gives "Hola", while "friend" gives the German noun "Freund" with its own
        // capital. Replacements in other scripts are left alone.
        if (text[i].isUpper() && isLatinLetter(replacement.front()))
            replacement[0] = replacement[0].toUpper();
        result.text += replacement;
        // Cut from the input with mid() rather than taken from the form, so a term is shown back
        // as the user wrote it.
        result.found.append({text.mid(i, match->text.size()), QString::fromUtf8(match->phrase->en)});
        if (!result.source)
            result.source = match->column;
        // Steps over the whole match in the input; the replacement itself is not searched again.
        i += match->text.size();
    }
    return result;
}

// Every column but English. A new language column has to be added here as well, or texts in it
// will not be recognized.
QList<Column> foreignColumns()
{
    return {Column::zh, Column::ja, Column::es, Column::fr, Column::de};
}

// The English of a text as a sentence: a capital first letter and its end mark ("?" and "!" kept, full-width marks
// as their ASCII ones, else ".").
QString asSentence(QString english)
{
    // Done before the marks are looked at, since a trailing space or line break would hide them.
    english = english.trimmed();
    QChar end = u'.';
    // Takes off a whole run of marks and keeps the strongest, with "?" above "!" above ".": "how
    // are you？！" first sets "!", then "?", and ends as "How are you?".
    while (!english.isEmpty() && QStringLiteral(".!?。！？").contains(english.back())) {
        const char16_t last = english.back().unicode();
        if (last == u'?' || last == u'？')
            end = u'?';
        else if ((last == u'!' || last == u'！') && end != u'?')
            end = u'!';
        english.chop(1);
    }
    // A text of nothing but spaces and marks comes back empty, without an end mark. express()
    // tests for this to fall back to a stock sentence.
    if (english.isEmpty())
        return english;
    english[0] = english[0].toUpper();
    return english + end;
}

// A request without a JSON body and a body without the member give the same fallback, so handlers
// can read on without testing the body first. The result is a copy.
JSONValue memberOr(const std::optional<JSONValue>& json, const char* name, JSONValue fallback = nullptr)
{
    if (!json)
        return fallback;
    const OptionalRef<JSONValue> value = json->member(QLatin1StringView(name));
    return value ? *value : fallback;
}

// A copy of the member when it is an array.
std::optional<JSONArray> arrayMember(const std::optional<JSONValue>& json, const char* name)
{
    // Held in a local so that the OptionalRef taken from it still has something to refer to while
    // the array is copied out.
    const JSONValue value = memberOr(json, name);
    const OptionalRef<JSONArray> array = value.arrayValue();
    return array ? std::optional<JSONArray>(*array) : std::nullopt;
}

QString base64url(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Gives nothing for text that is not valid base64url and for text that decodes to nothing, so a
// token cannot name an empty address.
std::optional<QString> fromBase64url(const QString& text)
{
    // Without the abort option Qt skips characters outside the alphabet and would decode a damaged
    // token to some other text.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                             QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(decoded.decoded);
}

bool isPlausibleEmail(const QString& email)
{
    // Asks for at least one character on each side of the first "@" and for no space: "a@b"
    // passes, "@b" and "a@" do not. A missing "@" gives -1 and fails the first test, as does an
    // empty text.
    const qsizetype at = email.indexOf(u'@');
    return at > 0 && at < email.size() - 1 && !email.contains(u' ');
}

bool isSixDigits(const QString& code)
{
    // Spelled [0-9] so that digits of other scripts do not count. The pattern is compiled once and
    // reused.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{6}$"));
    return pattern.match(code).hasMatch();
}

// UTC with milliseconds, ending in "Z", so dates made here and the fixed ones in the demo data are
// in the same time zone.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Counts runs of characters between white space: an empty text has 0 words, and a Chinese sentence
// without spaces has 1.
qsizetype wordCount(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
}

// Classifies by length first, then by the end mark. An empty text counts as a word.
QString termType(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype words = wordCount(t);
    // Comes before the end-mark test, so "Hello." is still a word.
    if (words <= 1)
        return QStringLiteral("word");
    // More than six words make a sentence even without an end mark; with one, two words are
    // enough. So "how are you" is a phrase and "how are you?" is a sentence.
    if (words > 6 || t.endsWith(u'.') || t.endsWith(u'?') || t.endsWith(u'!'))
        return QStringLiteral("sentence");
    return QStringLiteral("phrase");
}

// The times are only told to the client: nothing here remembers a code, and refuseCodeOrPassword()
// looks at its form, not at its age.
JSONValue codeSent()
{
    return JSONValue::object({{QStringLiteral("expiresInSeconds"), 600}, {QStringLiteral("resendAfterSeconds"), 30}});
}

ApiReply badEmail()
{
    return ApiReply::failure(400, QStringLiteral("INVALID_EMAIL"), QStringLiteral("Enter a valid e-mail address."));
}

// Turns category ids into the {id, path} pairs an entry holds, in the order given. Ids that are no
// UUID or that are not in the table are dropped without an error, a repeated id gives a repeated
// pair, and a value that is no array gives an empty list.
JSONValue categoryRefs(const JSONValue& ids)
{
    JSONArray refs;
    if (const OptionalRef<JSONArray> elements = ids.arrayValue()) {
        for (const JSONValue& element : *elements) {
            const std::optional<QUuid> id = element.uuidValue();
            for (const DemoCategory& category : demoCategories) {
                // Compared as UUIDs, so the letter case of the given id does not matter; the pair
                // gets the table's spelling.
                if (id && *id == QUuid::fromString(QLatin1StringView(category.id)))
                    refs.push_back(JSONValue::object({{QStringLiteral("id"), QString::fromLatin1(category.id)},
                                                      {QStringLiteral("path"), QString::fromUtf8(category.path)}}));
            }
        }
    }
    return JSONValue(std::move(refs));
}

JSONValue paged(const JSONArray& all, const QUrlQuery& query)
{
    // toInt() gives 0 for a missing or unreadable number, so those cases, zero and negative
    // numbers all become page 1.
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    int pageSize = query.queryItemValue(QStringLiteral("pageSize")).toInt();
    // A missing, unreadable or non-positive size means 20. There is no upper limit.
    if (pageSize <= 0)
        pageSize = 20;
    JSONArray items;
    // The product is taken in size_t, which is wider than int on 64-bit platforms. With 45 items
    // and a size of 20, page 3 starts at index 40 and holds 5; a page past the end starts beyond
    // the array and stays empty.
    for (size_t i = size_t(page - 1) * size_t(pageSize); i < all.size() && items.size() < size_t(pageSize); ++i)
        items.push_back(all[i]);
    // The total is that of the whole list, not of the page, so a client can work out how many
    // pages there are.
    return JSONValue::object(
        {{QStringLiteral("items"), std::move(items)}, {QStringLiteral("totalCount"), qint64(all.size())}});
}

// The index must be 0 or 1, as it goes straight into pointIds. 0 is the spelling point and
// anything else takes the texts of the capitalization point.
JSONValue pointSummary(int index)
{
    const bool first = index == 0;
    return JSONValue::object({
        {QStringLiteral("id"), QString::fromLatin1(pointIds[index])},
        {QStringLiteral("title"),
         first ? mark + QStringLiteral("Spelling of \"receive\"") : mark + QStringLiteral("The pronoun \"I\"")},
        {QStringLiteral("rule"), first ? QStringLiteral("I before E, except after C.")
                                       : QStringLiteral("Write the pronoun \"I\" as a capital letter.")},
        {QStringLiteral("category"), first ? QStringLiteral("spelling") : QStringLiteral("capitalization")},
        {QStringLiteral("key"), first ? QStringLiteral("spelling.ie") : QStringLiteral("capitalization.pronoun")},
        {QStringLiteral("wrongForm"), first ? QStringLiteral("recieve") : QStringLiteral("i")},
        {QStringLiteral("rightForm"), first ? QStringLiteral("receive") : QStringLiteral("I")},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("occurrences"), first ? 3 : 1},
        {QStringLiteral("lastSeenAt"), QStringLiteral("2026-01-02T10:00:00Z")},
        {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T09:00:00Z")},
    });
}

// Built anew on each call, so a caller may change its copy. The counts agree with the texts: five
// words in the draft, and two corrections, "i" to "I" and "recieve" to "receive".
JSONValue seedRecord()
{
    return JSONValue::object({
        {QStringLiteral("id"), QString::fromLatin1(seedRecordId)},
        {QStringLiteral("draft"), QStringLiteral("i will recieve it tomorrow.")},
        {QStringLiteral("output"), QStringLiteral("I will receive it tomorrow.")},
        {QStringLiteral("scene"), QStringLiteral("chat")},
        {QStringLiteral("client"), QStringLiteral("linux")},
        {QStringLiteral("words"), 5},
        {QStringLiteral("corrections"), 2},
        {QStringLiteral("asked"), 0},
        {QStringLiteral("createdAt"), QStringLiteral("2026-01-02T10:00:00Z")},
    });
}

// 0.25 s of a 440 Hz tone, 16 kHz mono 16-bit PCM in a RIFF/WAVE file.
QByteArray shortTone()
{
    constexpr int rate = 16000;
    // A quarter of the rate: 4000 samples, hence 8000 bytes of data at two bytes each.
    constexpr int samples = rate / 4;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        // Raises and lowers the volume over 400 samples (25 ms) at the two ends, since a tone cut
        // off abruptly clicks. Sample 0 has factor 0, sample 200 has 0.5, and from 400 to 3600 the
        // factor is 1.
        const double fade = std::min(1.0, std::min(i, samples - i) / 400.0);
        // The peak of 8000 is about a quarter of the 16-bit range, so the rounded value fits
        // qint16.
        const auto value = qint16(std::lround(8000 * fade * std::sin(2 * M_PI * 440 * i / rate)));
        // WAVE samples are little-endian whatever the byte order of the machine.
        qToLittleEndian(value, pcm.data() + 2 * i);
    }
    QByteArray wav;
    // Writes header numbers as little-endian bytes; RIFF requires that, and a plain copy of the
    // integer would be wrong on a big-endian machine.
    const auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The size that follows "RIFF" leaves out the first 8 bytes of the file: 36 bytes of remaining
    // header plus 8000 of data make 8036, for a file of 8044 bytes.
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    // The length of the format block: the six numbers after this one take 2 + 2 + 4 + 4 + 2 + 2 =
    // 16 bytes. Their order is fixed by the format.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second: 16000 samples of two bytes, with one channel.
    u32(rate * 2);
    // Bytes per sample frame, then bits per sample. The two must agree with each other and with
    // the byte rate above.
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    return wav + pcm;
}

// The refusal of a registration or reset: a bad address, a code that is not 6 digits, a password against the rule.
std::optional<ApiReply> refuseCodeOrPassword(const ApiRequest& request, const QString& email)
{
    // The checks run in a fixed order and the first failure is the one reported, so a request with
    // several mistakes is told about the address first. An empty result means the handler may go
    // on.
    if (!isPlausibleEmail(email))
        return badEmail();
    if (!isSixDigits(request.text("code")))
        return ApiReply::failure(400, QStringLiteral("INVALID_CODE"), Demo::registrationCodeHint);
    // PasswordPolicy::problem() gives the reason as a text when the password breaks the rule; that
    // text becomes the message of the reply.
    if (const std::optional<QString> problem = PasswordPolicy::problem(request.text("password")))
        return ApiReply::failure(400, QStringLiteral("WEAK_PASSWORD"), *problem);
    return std::nullopt;
}

} // namespace

// ---- request and reply ----

QString ApiRequest::text(const char* member) const
{
    // A missing body, a missing member and a value that is no string all read as an empty text.
    // Handlers therefore test for empty and cannot tell these cases apart.
    return memberOr(json, member).stringValue().value_or(QString());
}

// The envelope has the same four members for success and failure, with null where there is nothing
// to say, so a client can parse both in one way.
ApiReply ApiReply::success(const JSONValue& data, const std::optional<QString>& message)
{
    const JSONValue envelope = JSONValue::object({{QStringLiteral("isSuccess"), true},
                                                  {QStringLiteral("message"), JSONValue::stringOrNull(message)},
                                                  {QStringLiteral("code"), nullptr},
                                                  {QStringLiteral("data"), data}});
    return ApiReply{200, envelope.data()};
}

// Carries the HTTP status in the reply and the machine-readable code in the envelope; a client
// needs the code to tell apart failures that share a status.
ApiReply ApiReply::failure(int status, const std::optional<QString>& code, const std::optional<QString>& message,
                           const JSONValue& data)
{
    const JSONValue envelope = JSONValue::object({{QStringLiteral("isSuccess"), false},
                                                  {QStringLiteral("message"), JSONValue::stringOrNull(message)},
                                                  {QStringLiteral("code"), JSONValue::stringOrNull(code)},
                                                  {QStringLiteral("data"), data}});
    return ApiReply{status, envelope.data()};
}

// The one reply without an envelope. The content type is passed in here, while the JSON replies
// leave it to the default of ApiReply.
ApiReply ApiReply::bytes(QByteArray body, QByteArray contentType)
{
    return ApiReply{200, std::move(body), std::move(contentType)};
}

// ---- routes ----

const std::vector<Route>& Demo::routes()
{
    using A = Access;
    // Exact paths before patterns that could also match them.
    static const std::vector<Route> table{
        {"POST", "/auth/register/code", A::open, &Demo::sendCode},
        {"POST", "/auth/register", A::open, &Demo::registerAccount},
        {"POST", "/auth/login", A::open, &Demo::login},
        {"POST", "/auth/password/code", A::open, &Demo::sendCode},
        {"POST", "/auth/password/reset", A::open, &Demo::resetPassword},
        {"POST", "/auth/external", A::open, &Demo::external},
        {"POST", "/auth/google/desktop-token", A::open, &Demo::googleDesktopToken},
        {"POST", "/auth/refresh", A::open, &Demo::refresh},
        {"POST", "/auth/logout", A::open, &Demo::logout},
        {"GET", "/me/account", A::signedIn, &Demo::account},
        {"POST", "/me/delete-code", A::signedIn, &Demo::deleteCode},
        {"DELETE", "/me", A::signedIn, &Demo::deleteAccount},
        {"GET", "/me/preferences", A::signedIn, &Demo::preferences},
        {"PUT", "/me/preferences", A::signedIn, &Demo::putPreferences},
        {"GET", "/languages", A::optional, &Demo::languages},

        {"GET", "/categories", A::signedIn, &Demo::categories},
        {"POST", "/categories/suggest", A::signedIn, &Demo::suggestCategories},
        {"POST", "/entries", A::signedIn, &Demo::saveEntry},
        {"POST", "/entries/listen", A::signedIn, &Demo::listen},
        {"GET", "/entries/lookup", A::signedIn, &Demo::lookup},
        {"POST", "/entries/lookup-batch", A::signedIn, &Demo::lookupBatch},
        {"PUT", "/entries/*/categories", A::signedIn, &Demo::setEntryCategories},
        {"POST", "/entries/*/links", A::signedIn, &Demo::linkEntries},
        {"POST", "/sync/push", A::signedIn, &Demo::syncPush},

        {"POST", "/translate", A::signedIn, &Demo::translate},
        {"POST", "/ai/route", A::signedIn, &Demo::route},
        {"POST", "/ai/ask", A::signedIn, &Demo::ask},
        {"POST", "/ai/express", A::signedIn, &Demo::express},
        {"POST", "/ai/followup", A::signedIn, &Demo::followup},
        {"POST", "/ai/result-followup", A::signedIn, &Demo::resultFollowup},
        {"POST", "/tts/synthesize", A::signedIn, &Demo::synthesize},
        {"GET", "/tts/audio/**", A::signedIn, &Demo::audio},
        {"POST", "/ai/explain", A::signedIn, &Demo::explain},
        {"POST", "/ai/context-sense", A::signedIn, &Demo::contextSense},
        {"POST", "/ai/distill", A::signedIn, &Demo::distill},

        {"POST", "/ai/write", A::signedIn, &Demo::write},
        {"GET", "/writing/records", A::signedIn, &Demo::records},
        {"POST", "/writing/records", A::signedIn, &Demo::keepRecord},
        {"GET", "/writing/records/*", A::signedIn, &Demo::record},
        {"DELETE", "/writing/records/*", A::signedIn, &Demo::deleteRecord},
        {"POST", "/writing/records/*/messages", A::signedIn, &Demo::appendMessages},
        {"POST", "/writing/records/*/points", A::signedIn, &Demo::appendPoints},
        {"GET", "/writing/stats", A::signedIn, &Demo::stats},
        {"POST", "/writing/sentences", A::signedIn, &Demo::saveSentence},
        {"GET", "/grammar/points", A::signedIn, &Demo::points},
        {"GET", "/grammar/points/*", A::signedIn, &Demo::point},
        {"DELETE", "/grammar/points/*", A::signedIn, &Demo::deletePoint},
        {"POST", "/ai/grammar-ask", A::signedIn, &Demo::grammarAsk},
        {"POST", "/ai/grammar-distill", A::signedIn, &Demo::grammarDistill},
    };
    return table;
}

// Compares a pattern with a path already split into segments. "*" stands for exactly one segment
// and "**" for one or more at the end.
bool Demo::matches(const char* pattern, const QStringList& segments)
{
    const QStringList parts = QString::fromLatin1(pattern).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String("**"))
            return i == parts.size() - 1 && segments.size() > i;
        // The length test comes first because a path shorter than the pattern would be read past
        // its end.
        if (i >= segments.size() || (parts[i] != QLatin1String("*") && parts[i] != segments[i]))
            return false;
    }
    // Refuses a path that goes on after the pattern has ended, so "/me" does not answer for
    // "/me/account".
    return parts.size() == segments.size();
}

// The first row that fits wins, so the order of the table is part of the routing. The pointer goes
// into the static table and stays valid; null means no row fits, whether the path is unknown or
// just the method differs.
const Route* Demo::find(const QByteArray& method, const QStringList& segments)
{
    for (const Route& route : routes()) {
        if (method == route.method && matches(route.pattern, segments))
            return &route;
    }
    return nullptr;
}

// ---- tokens ----

Demo::Demo(std::chrono::milliseconds tokenLifetime, std::optional<QString> libraryFile)
    : m_libraryFile(std::move(libraryFile)), m_lifetime(tokenLifetime)
{
    // Must run before the first state() call, because state() copies an account's stored data just
    // once, when it creates the account.
    loadLibrary();
}

qint64 Demo::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Access tokens: "sa1.<address>.<issued ms>.<serial>"; refresh tokens: "sr1.<address>.<random>".
JSONValue Demo::session(const QString& email)
{
    // Raised before use, so the new token's serial is higher than any that expireAccessTokens()
    // has recorded.
    ++m_serial;
    // The encoded address can hold neither "." nor "%", so it upsets neither the later split of
    // the token nor the following arg() calls.
    const QString access = QStringLiteral("sa1.%1.%2.%3").arg(base64url(email)).arg(nowMs()).arg(m_serial);
    const QString refresh =
        QStringLiteral("sr1.%1.%2").arg(base64url(email), QUuid::createUuid().toString(QUuid::Id128));
    // Signing in is what creates an unknown account: state() makes one for an address it has not
    // seen.
    const Account& account = state(email);
    // The id comes from the lowered address, so it equals userId() and stays the same however the
    // user types the address. The "email" member keeps the spelling given.
    JSONObject user{{QStringLiteral("id"), JSONValue::fromUUID(QUuid::createUuidV5(userNamespace, email.toLower()))},
                    {QStringLiteral("email"), email},
                    {QStringLiteral("hasPassword"), account.hasPassword},
                    {QStringLiteral("providers"), account.providers}};
    // Left out of the object, rather than sent as null, when there is no name.
    if (account.displayName)
        user.setValue(*account.displayName, QStringLiteral("displayName"));
    return JSONValue::object({{QStringLiteral("accessToken"), access},
                              {QStringLiteral("refreshToken"), refresh},
                              {QStringLiteral("user"), std::move(user)}});
}

// Reads the owner out of the token itself and checks only form, serial and age; no list of issued
// tokens is consulted. The address comes back in the spelling used at sign-in.
std::optional<QString> Demo::accessTokenOwner(const QString& token) const
{
    const QStringList parts = token.split(u'.');
    if (parts.size() != 4 || parts[0] != QLatin1String("sa1"))
        return std::nullopt;
    // Both numbers must parse in full, since a failed conversion gives 0, which could otherwise
    // pass for a real value.
    bool issuedOk = false, serialOk = false;
    const qint64 issued = parts[2].toLongLong(&issuedOk);
    const quint64 serial = parts[3].toULongLong(&serialOk);
    // A token ends either by expireAccessTokens() or by age, and its last moment is already too
    // late: with a lifetime of 60000 ms, a token issued at 1000 is refused from 61000 on. A
    // lifetime of 0 makes a token stale at once.
    if (!issuedOk || !serialOk || serial <= m_expiredSerial || nowMs() - issued >= m_lifetime.count())
        return std::nullopt;
    return fromBase64url(parts[1]);
}

void Demo::expireAccessTokens()
{
    // Serials only grow, so recording the latest one ends the tokens issued so far: at 7, serials
    // 1 to 7 are refused and the next session gets 8. Refresh tokens carry no serial and keep
    // working, which lets a client's renewal be tried out.
    m_expiredSerial = m_serial;
}

namespace {

// The key of an account in the library file. It lowers the address itself, so callers may pass any
// spelling, and it keeps plain addresses out of the file.
QString userId(const QString& email)
{
    return QUuid::createUuidV5(userNamespace, email.toLower()).toString(QUuid::WithoutBraces);
}

// The same reading as ApiRequest::text(), for a value in hand: a missing member or one that is no
// string gives an empty text.
QString textMember(const JSONValue& value, const char* name)
{
    return value.member(QLatin1StringView(name)).value_or(JSONValue()).stringValue().value_or(QString());
}

} // namespace

Demo::Account& Demo::state(const QString& email)
{
    // Accounts are keyed without regard to letter case, so two spellings of an address share one
    // library.
    const QString key = email.toLower();
    auto found = m_accounts.find(key);
    if (found == m_accounts.end()) {
        // The first use in a run creates the account and copies its stored entries and records in.
        // From then on the account is the current version, and m_stored lags behind until
        // storeLibrary() runs. Name, password, preferences and deleted points are not stored and
        // start afresh.
        found = m_accounts.insert(key, Account());
        const Stored stored = m_stored.value(userId(key));
        found->entries = stored.entries;
        found->records = stored.records;
    }
    return *found;
}

// {"accounts": {"<user id>": {"entries": [entry, ...], "records": [record, ...]}}}, records newest first. A file
// that cannot be read starts an empty library.
void Demo::loadLibrary()
{
    // Without a file name the library lives in memory alone; storeLibrary() makes the same test.
    if (!m_libraryFile)
        return;
    QFile file(*m_libraryFile);
    // A file that cannot be opened, as before the first save, is passed over without a warning.
    if (!file.open(QIODevice::ReadOnly))
        return;
    JSONValue root;
    try {
        root = JSONParser::parse(file.readAll());
    } catch (const std::exception&) {
        // The demo goes on with nothing loaded, and the next storeLibrary() replaces the
        // unreadable file.
        qWarning("stand-in: the library file is not JSON; starting with an empty library");
        return;
    }
    const JSONValue accounts = root.member("accounts").value_or(JSONValue());
    const OptionalRef<JSONObject> byUser = accounts.objectValue();
    if (!byUser)
        return;
    for (const auto& [id, account] : *byUser) {
        Stored& stored = m_stored[id];
        const JSONValue list = account.member("entries").value_or(JSONValue());
        for (const JSONValue& entry : list.arrayValue().value_or(JSONArray())) {
            // The map key "type|text" is not in the file but rebuilt here, and it must have the
            // form that saveEntry() and lookup() use. An entry without a text has no usable key
            // and is dropped; of two with the same key the later one stays.
            if (entry.isObject() && !textMember(entry, "text").isEmpty())
                stored.entries.insert(textMember(entry, "type") + u'|' + textMember(entry, "text"), entry);
        }
        const JSONValue records = account.member("records").value_or(JSONValue());
        for (const JSONValue& record : records.arrayValue().value_or(JSONArray())) {
            // A record is found again by its id alone, so one without an id is dropped. Appending
            // keeps the order of the file.
            if (record.isObject() && !textMember(record, "id").isEmpty())
                stored.records.append(record);
        }
    }
}

// Writes the whole library anew. Handlers call it after their change is complete, because it takes
// a snapshot of the accounts as they stand.
void Demo::storeLibrary()
{
    if (!m_libraryFile)
        return;
    // Brings m_stored up to date for the accounts used in this run. Those not used since loading
    // remain in m_stored as read, so their data is written back instead of being lost.
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it)
        m_stored.insert(userId(it.key()), Stored{it->entries, it->records});
    JSONObject accounts;
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it) {
        // An account with nothing to keep gets no place in the file, so merely signing in leaves
        // no trace there.
        if (it->entries.isEmpty() && it->records.isEmpty())
            continue;
        QList<JSONValue> entries = it->entries.values();
        // The values come out of a hash in no fixed order; sorting by text keeps the file steady
        // from one save to the next.
        std::sort(entries.begin(), entries.end(),
                  [](const JSONValue& a, const JSONValue& b) { return textMember(a, "text") < textMember(b, "text"); });
        accounts.setValue(
            JSONValue::object({{QStringLiteral("entries"), JSONArray(entries.cbegin(), entries.cend())},
                               {QStringLiteral("records"), JSONArray(it->records.cbegin(), it->records.cend())}}),
            it.key());
    }
    // Makes the directory for the first save; if it is there already, nothing changes.
    QDir().mkpath(QFileInfo(*m_libraryFile).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or
    // broken-off save leaves the earlier library whole.
    QSaveFile file(*m_libraryFile);
    const QByteArray data = JSONValue::object({{QStringLiteral("accounts"), std::move(accounts)}}).data();
    // commit() is reached only after a full write. A failure is reported but not passed on: the
    // handler still answers with success and memory keeps the change.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        qWarning("stand-in: cannot write the library file");
}

// Only dispatches: the route's Access is not looked at here, so whoever calls this has to settle
// first who the caller is and whether the route is open to them.
ApiReply Demo::answer(const Route& route, const ApiRequest& request, const QString& caller)
{
    return (this->*route.answer)(request, caller);
}

// ---- account ----

ApiReply Demo::sendCode(const ApiRequest& request, const QString&)
{
    // Serves both the registration and the password-reset route. The address is not trimmed here,
    // so one with a space around it is refused. No code is made or remembered; the hint in the
    // reply tells the user what to enter.
    if (!isPlausibleEmail(request.text("email")))
        return badEmail();
    return ApiReply::success(codeSent(), registrationCodeHint);
}

ApiReply Demo::registerAccount(const ApiRequest& request, const QString&)
{
    const QString email = request.text("email").trimmed();
    if (std::optional<ApiReply> refusal = refuseCodeOrPassword(request, email))
        return *refusal;
    // Covers the addresses registered in this run. Accounts known only from the library file or
    // from a plain sign-in are not in the set and can still register; they keep their library.
    if (m_registered.contains(email.toLower()))
        return ApiReply::failure(409, QStringLiteral("ALREADY_EXISTS"), QStringLiteral("This e-mail is registered."));
    m_registered.insert(email.toLower());
    Account& account = state(email);
    if (const QString name = request.text("displayName").trimmed(); !name.isEmpty())
        account.displayName = name;
    // Remembered so that deleteAccount() can compare it later.
    account.password = request.text("password");
    return ApiReply::success(session(email));
}

ApiReply Demo::login(const ApiRequest& request, const QString&)
{
    const QString email = request.text("email").trimmed();
    if (!isPlausibleEmail(email))
        return badEmail();
    // The password is held against the rule, not against an earlier one, so an unknown address
    // signs in as well. The 401 tells the user how the demo decides.
    if (PasswordPolicy::problem(request.text("password")))
        return ApiReply::failure(
            401, QStringLiteral("INVALID_CREDENTIALS"),
            QStringLiteral("Stand-in: any e-mail signs in with a password that meets the password rule."));
    // Each sign-in replaces the remembered password, so the latest one counts when the account is
    // deleted.
    state(email).password = request.text("password");
    return ApiReply::success(session(email));
}

ApiReply Demo::resetPassword(const ApiRequest& request, const QString&)
{
    const QString email = request.text("email").trimmed();
    if (std::optional<ApiReply> refusal = refuseCodeOrPassword(request, email))
        return *refusal;
    // The account need not exist yet; a reset for a new address creates it and signs in.
    Account& account = state(email);
    // An account made through a provider has this set to false, and a reset is the way for it to
    // gain a password.
    account.hasPassword = true;
    account.password = request.text("password");
    return ApiReply::success(session(email));
}

ApiReply Demo::external(const ApiRequest& request, const QString&)
{
    const QString provider = request.text("provider");
    // The proof must be present, but its content is not examined.
    if (provider.isEmpty() || request.text("idToken").isEmpty())
        return ApiReply::failure(400, QStringLiteral("EXTERNAL_SIGN_IN_FAILED"), QStringLiteral("No proof given."));
    // The address depends on the provider alone, so repeated sign-ins with one provider reach the
    // same account whatever token they bring. The ending .invalid is reserved and cannot belong to
    // a real mailbox.
    const QString email = provider.toLower() + QStringLiteral("-user@stand-in.invalid");
    Account& account = state(email);
    account.hasPassword = false;
    account.providers = QStringList{provider.toLower()};
    // A sign-in without a name keeps the one given earlier.
    if (const QString name = request.text("displayName").trimmed(); !name.isEmpty())
        account.displayName = name;
    return ApiReply::success(session(email));
}

ApiReply Demo::googleDesktopToken(const ApiRequest& request, const QString&)
{
    // The authorization code is only tested for presence. The fixed id token in the reply is
    // non-empty, which is what external() asks for, so the desktop sign-in can be followed through
    // both steps.
    if (request.text("code").isEmpty())
        return ApiReply::failure(400, QStringLiteral("EXTERNAL_SIGN_IN_FAILED"), QStringLiteral("No code given."));
    return ApiReply::success(JSONValue::object({{QStringLiteral("idToken"), QStringLiteral("stand-in-google-id")}}));
}

ApiReply Demo::refresh(const ApiRequest& request, const QString&)
{
    const QString token = request.text("refreshToken");
    const QStringList parts = token.split(u'.');
    // The form "sr1", address, random part gives three pieces; an access token has four and
    // another prefix, so it cannot be used here.
    const std::optional<QString> email =
        parts.size() == 3 && parts[0] == QLatin1String("sr1") ? fromBase64url(parts[1]) : std::nullopt;
    // Valid refresh tokens are not listed, only the used or signed-out ones. A well-formed token
    // from an earlier run is therefore accepted.
    if (!email || m_revokedRefresh.contains(token))
        return ApiReply::failure(401, QStringLiteral("INVALID_REFRESH_TOKEN"),
                                 QStringLiteral("The session has ended; sign in again."));
    // A refresh token works once: it is revoked before its successor is issued, and a client that
    // sends the old one again gets a 401.
    m_revokedRefresh.insert(token);
    return ApiReply::success(session(*email));
}

ApiReply Demo::logout(const ApiRequest& request, const QString&)
{
    // Ends the renewal of the session; an access token already issued runs on until its lifetime
    // is over. A missing token adds an empty text to the set, which changes nothing, since an
    // empty token fails the form test in refresh().
    m_revokedRefresh.insert(request.text("refreshToken"));
    return ApiReply::success(nullptr);
}

ApiReply Demo::account(const ApiRequest&, const QString& caller)
{
    const Account& account = state(caller);
    JSONObject info{{QStringLiteral("email"), caller}};
    if (account.displayName)
        info.setValue(*account.displayName, QStringLiteral("displayName"));
    info.setValue(account.hasPassword, QStringLiteral("hasPassword"));
    info.setValue(JSONValue(account.providers), QStringLiteral("providers"));
    return ApiReply::success(info);
}

ApiReply Demo::deleteCode(const ApiRequest&, const QString&)
{
    return ApiReply::success(codeSent(), registrationCodeHint);
}

ApiReply Demo::deleteAccount(const ApiRequest& request, const QString& caller)
{
    const QString password = request.text("password");
    // One proof is enough: a password, a code of six digits or a token from a provider.
    const bool proven = !password.isEmpty() || isSixDigits(request.text("code")) || !request.text("idToken").isEmpty();
    if (!proven)
        return ApiReply::failure(400, QStringLiteral("WRONG_PASSWORD"), QStringLiteral("Confirm the deletion."));
    // A password is the one the account last signed in with in this run.
    const std::optional<QString>& known = state(caller).password;
    // The password is compared only if the account has signed in with one in this run; otherwise
    // any non-empty one passes. A wrong password is refused even when a code comes with it. The
    // reference points into the account, so this has to happen before the account is removed.
    if (!password.isEmpty() && known && password != *known)
        return ApiReply::failure(403, QStringLiteral("WRONG_PASSWORD"), QStringLiteral("The password is wrong."));
    // The account has to go from both maps: storeLibrary() writes whatever m_stored still holds,
    // so the library would otherwise return with the next save.
    m_accounts.remove(caller.toLower());
    m_registered.remove(caller.toLower());
    m_stored.remove(userId(caller));
    storeLibrary();
    return ApiReply::success(nullptr);
}

ApiReply Demo::languages(const ApiRequest&, const QString&)
{
    // More languages than the phrase book has. For Korean, Portuguese and Italian translate()
    // finds no column and gives the text back marked but unchanged.
    static const std::pair<const char*, const char*> offered[] = {
        {"zh-Hans", "简体中文"},
        {"ja", "日本語"},
        {"ko", "한국어"},
        {"es", "Español"},
        {"fr", "Français"},
        {"de", "Deutsch"},
        {"pt-BR", "Português (Brasil)"},
        {"it", "Italiano"},
    };
    JSONArray list;
    for (const auto& [tag, name] : offered)
        list.push_back(JSONValue::object({{QStringLiteral("tag"), QString::fromUtf8(tag)},
                                          {QStringLiteral("nativeName"), QString::fromUtf8(name)}}));
    return ApiReply::success(JSONValue::object({{QStringLiteral("languages"), std::move(list)}}));
}

// ---- library and sync ----

ApiReply Demo::preferences(const ApiRequest&, const QString& caller)
{
    // The preferences are kept and sent as JSON text inside a string, not as a nested object.
    return ApiReply::success(JSONValue::object({{QStringLiteral("preferences"), state(caller).preferences}}));
}

ApiReply Demo::putPreferences(const ApiRequest& request, const QString& caller)
{
    // Accepts the preferences as an object or as a string holding one. Both end as the same kind
    // of text, so what preferences() returns does not depend on how they were sent.
    const JSONValue given = memberOr(request.json, "preferences");
    std::optional<JSONValue> parsed;
    if (given.isObject()) {
        parsed = given;
    } else if (const OptionalRef<QString> text = given.stringValue()) {
        try {
            // A string that is not JSON throws; the empty handler leaves `parsed` unset, and the
            // test below turns that into the 400 reply.
            parsed = JSONParser::parse(*text);
        } catch (const std::exception&) {
        }
    }
    // Well-formed JSON that is no object, such as "[1]" or "5", is refused here too.
    if (!parsed || !parsed->isObject())
        return ApiReply::failure(400, QStringLiteral("INVALID_PREFERENCES"),
                                 QStringLiteral("\"preferences\" must hold a JSON object."));
    state(caller).preferences = parsed->text();
    return ApiReply::success(JSONValue::object({{QStringLiteral("preferences"), state(caller).preferences}}));
}

ApiReply Demo::categories(const ApiRequest&, const QString&)
{
    JSONArray list;
    for (const DemoCategory& category : demoCategories) {
        list.push_back(JSONValue::object({
            {QStringLiteral("id"), QString::fromLatin1(category.id)},
            {QStringLiteral("parentId"), category.parentId ? JSONValue(category.parentId) : JSONValue(nullptr)},
            {QStringLiteral("name"), QString::fromUtf8(category.name)},
            {QStringLiteral("sortOrder"), category.sortOrder},
        }));
    }
    return ApiReply::success(JSONValue(std::move(list)));
}

// The category whose words the entry's text holds first (Travel, Work / Meetings, Work), then "Daily life".
ApiReply Demo::suggestCategories(const ApiRequest& request, const QString& caller)
{
    // The numbers are indexes into demoCategories, and the order of the rows is the order of
    // preference: an entry about "the meeting at the station" is offered Travel, since that row is
    // tried first.
    static const std::pair<int, QStringList> hints[] = {
        {3, {"station", "train", "ticket", "harbour", "airport", "hotel", "trip", "travel"}},
        {2, {"meeting", "agenda", "deadline", "schedule", "minutes"}},
        {1, {"work", "office", "colleague", "report", "project"}},
    };
    const Account& account = state(caller);
    JSONArray suggestions;
    for (const JSONValue& id : arrayMember(request.json, "entryIds").value_or(JSONArray())) {
        QString text;
        // Entries are keyed by type and text, so finding one by its id means going through them
        // all. An unknown id leaves the text empty, and then no hint fits.
        for (const JSONValue& entry : account.entries) {
            // The entry's id must be present before the comparison, because two missing ids would
            // compare as equal.
            if (const std::optional<QUuid> entryId = entry.member("id").value_or(JSONValue()).uuidValue();
                entryId && entryId == id.uuidValue())
                text = textMember(entry, "text").toLower();
        }
        JSONArray candidates;
        for (const auto& [index, words] : hints) {
            // Looks for the word anywhere in the lowered text, also inside a longer one:
            // "training" counts as "train".
            if (std::any_of(words.cbegin(), words.cend(), [&](const QString& word) { return text.contains(word); })) {
                candidates.push_back(JSONValue::object({{QStringLiteral("categoryId"), demoCategories[index].id}}));
                // At most one hint is taken, so with the fallback below there are one or two
                // candidates, the better one first.
                break;
            }
        }
        candidates.push_back(JSONValue::object({{QStringLiteral("categoryId"), demoCategories[0].id}}));
        suggestions.push_back(JSONValue::object({
            {QStringLiteral("entryId"), id},
            {QStringLiteral("candidates"), std::move(candidates)},
            {QStringLiteral("noneFits"), false},
        }));
    }
    return ApiReply::success(JSONValue(std::move(suggestions)));
}

// A text saved again keeps its entry (id and categories); a new translation replaces the old one.
ApiReply Demo::saveEntry(const ApiRequest& request, const QString& caller)
{
    const QString text = request.text("text").trimmed();
    if (text.isEmpty())
        return ApiReply::failure(400, QStringLiteral("INVALID_ENTRY"), QStringLiteral("An entry needs a text."));
    // Type and text together identify an entry, with letter case counting: "word|harbour" and
    // "phrase|harbour" are two entries. lookup() builds the same key.
    const QString key = request.text("type") + u'|' + text;
    QHash<QString, JSONValue>& entries = state(caller).entries;
    JSONObject entry;
    if (const auto found = entries.constFind(key); found != entries.constEnd() && found->isObject()) {
        entry = *found->objectValue();
    } else {
        // The client's id is used only for a new entry, and a missing or unreadable one is
        // replaced by a random id. For a known text the id sent is ignored.
        const std::optional<QUuid> given = memberOr(request.json, "id").uuidValue();
        entry = JSONObject{{QStringLiteral("id"), JSONValue::fromUUID(given.value_or(QUuid::createUuid()))},
                           {QStringLiteral("type"), request.text("type")},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("categories"), JSONArray{}}};
    }
    // An empty or missing translation leaves the earlier one in place; the source below follows
    // the same rule.
    if (const QString translation = request.text("translation"); !translation.isEmpty())
        entry.setValue(translation, QStringLiteral("translation"));
    if (const QString source = request.text("source"); !source.isEmpty())
        entry.setValue(source, QStringLiteral("source"));
    // `entry` is a changed copy, so nothing reaches the library before this insert.
    entries.insert(key, entry);
    storeLibrary();
    return ApiReply::success(entry);
}

ApiReply Demo::setEntryCategories(const ApiRequest& request, const QString& caller)
{
    const QString id = request.segments.value(1);
    const JSONValue refs = categoryRefs(memberOr(request.json, "categoryIds"));
    const QUuid parsed = QUuid::fromString(id);
    // fromString() gives a null UUID for unreadable text. It is turned into an empty optional,
    // which the test in the loop refuses; without that test it would equal the empty optional of
    // an entry that has no id.
    const std::optional<QUuid> uuid = parsed.isNull() ? std::nullopt : std::optional(parsed);
    for (JSONValue& entry : state(caller).entries) {
        if (uuid && entry.member("id").value_or(JSONValue()).uuidValue() == uuid) {
            JSONObject changed = *entry.objectValue();
            // The new list replaces the old one, so sending an empty list clears the categories.
            changed.setValue(refs, QStringLiteral("categories"));
            entry = JSONValue(std::move(changed));
        }
    }
    storeLibrary();
    // The reply repeats the request's id and the resolved categories even when no entry has that
    // id.
    return ApiReply::success(JSONValue::object({{QStringLiteral("id"), id}, {QStringLiteral("categories"), refs}}));
}

ApiReply Demo::linkEntries(const ApiRequest& request, const QString&)
{
    // Here the body itself is the array, not a member of an object. The links are counted for the
    // reply and not kept.
    const OptionalRef<JSONArray> links = request.json ? request.json->arrayValue() : OptionalRef<JSONArray>();
    return ApiReply::success(JSONValue::object({{QStringLiteral("linked"), links ? qint64(links->size()) : 0}}));
}

ApiReply Demo::listen(const ApiRequest& request, const QString&)
{
    // Only counts the texts; nothing is stored, and a missing list counts as 0.
    const std::optional<JSONArray> texts = arrayMember(request.json, "texts");
    return ApiReply::success(JSONValue::object({{QStringLiteral("count"), texts ? qint64(texts->size()) : 0}}));
}

ApiReply Demo::lookup(const ApiRequest& request, const QString& caller)
{
    // Fully decoded, because the keys hold plain text: a space sent as "%20" would otherwise not
    // match "good morning".
    const QString key = request.query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded) + u'|' +
                        request.query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    const auto found = state(caller).entries.constFind(key);
    if (found == state(caller).entries.constEnd())
        return ApiReply::failure(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Not in the library."));
    return ApiReply::success(*found);
}

ApiReply Demo::lookupBatch(const ApiRequest& request, const QString& caller)
{
    const QString type = request.text("type");
    JSONArray items;
    if (const std::optional<JSONArray> texts = arrayMember(request.json, "texts")) {
        for (const JSONValue& text : *texts) {
            const QString key = type + u'|' + text.stringValue().value_or(QString());
            const auto found = state(caller).entries.constFind(key);
            // Each text gets an item, in the order asked, so a client can pair answers with
            // questions; one that is not in the library has a default JSONValue as its entry.
            items.push_back(JSONValue::object(
                {{QStringLiteral("text"), text},
                 {QStringLiteral("entry"), found == state(caller).entries.constEnd() ? JSONValue() : *found}}));
        }
    }
    return ApiReply::success(JSONValue::object({{QStringLiteral("items"), std::move(items)}}));
}

ApiReply Demo::syncPush(const ApiRequest& request, const QString&)
{
    // Reports the analyses as accepted without keeping them.
    const std::optional<JSONArray> analyses = arrayMember(request.json, "aiAnalyses");
    return ApiReply::success(JSONValue::object(
        {{QStringLiteral("accepted"), analyses ? qint64(analyses->size()) : 0}, {QStringLiteral("skipped"), 0}}));
}

// ---- language services ----

// Into the request's target through the phrase book: English into another language, any other language into
// English; a text already in the target language (a native word looked up) gets its English. A text without a known
// phrase, or a target the book lacks, comes back marked but unchanged.
ApiReply Demo::translate(const ApiRequest& request, const QString&)
{
    const QString text = request.text("text");
    const std::optional<Column> target = columnOf(request.text("target"));
    QString translated = text;
    if (target) {
        // Into English the text may come from any of the other languages; into another language
        // only English is looked for.
        const QList<Column> from = *target == Column::en ? foreignColumns() : QList<Column>{Column::en};
        const Rendered rendered = render(text, from, *target);
        translated = rendered.text;
        // The second try is made only when no English phrase was found at all. With the target
        // "zh-Hans", "水" holds no English, is then read as Chinese and comes back as "water".
        if (*target != Column::en && rendered.found.isEmpty()) {
            const Rendered english = render(text, {*target}, Column::en);
            if (!english.found.isEmpty())
                translated = english.text;
        }
    }
    // The type is taken from the text as sent, not from its translation or the marked result.
    return ApiReply::success(JSONValue::object(
        {{QStringLiteral("translated"), mark + translated}, {QStringLiteral("termType"), termType(text)}}));
}

ApiReply Demo::route(const ApiRequest& request, const QString&)
{
    const QString text = request.text("text").trimmed();
    const QString lower = text.toLower();
    JSONObject decision{{QStringLiteral("locale"), QStringLiteral("en")}, {QStringLiteral("follows"), false}};
    for (const QString& prefix : {QStringLiteral("how do i say "), QStringLiteral("how to say ")}) {
        if (lower.startsWith(prefix)) {
            decision.setValue(QStringLiteral("how_to_say"), QStringLiteral("kind"));
            decision.setValue(text.mid(prefix.size()).remove(u'?').trimmed(), QStringLiteral("subject"));
            return ApiReply::success(decision);
        }
    }
    // A question is answered; a sentence being written is checked; a word or phrase is translated.
    const QString kind = text.endsWith(u'?')                           ? QStringLiteral("ask")
                         : termType(text) == QLatin1String("sentence") ? QStringLiteral("check")
                                                                       : QStringLiteral("translate");
    decision.setValue(kind, QStringLiteral("kind"));
    return ApiReply::success(decision);
}

ApiReply Demo::ask(const ApiRequest& request, const QString&)
{
    const QString text = request.text("text");
    // The answer comes in two halves, chosen by "part": "more" gives fixed extra material, and
    // anything else gives the main answer, which quotes the text.
    if (request.text("part") == QLatin1String("more")) {
        return ApiReply::success(JSONValue::object({
            {QStringLiteral("ways"),
             JSONArray{JSONValue::object({{QStringLiteral("english"), QStringLiteral("Could you say that again?")},
                                          {QStringLiteral("tag"), QStringLiteral("polite")},
                                          {QStringLiteral("note"), mark + QStringLiteral("A softer way.")}}),
                       JSONValue::object({{QStringLiteral("english"), QStringLiteral("Come again?")},
                                          {QStringLiteral("tag"), QStringLiteral("casual")},
                                          {QStringLiteral("note"), mark + QStringLiteral("Among friends.")}})}},
            {QStringLiteral("terms"),
             JSONArray{JSONValue::object({{QStringLiteral("english"), QStringLiteral("say again")},
                                          {QStringLiteral("meaning"), mark + QStringLiteral("repeat")}})}},
            {QStringLiteral("tip"), mark + QStringLiteral("Tone matters more than words here.")},
            {QStringLiteral("detail"), mark + QStringLiteral("A longer explanation would appear here.")},
        }));
    }
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("offTopic"), false},
        {QStringLiteral("kind"), QStringLiteral("how_to_say")},
        {QStringLiteral("answer"), mark + QStringLiteral("An answer to: ") + text},
        {QStringLiteral("way"), JSONValue::object({{QStringLiteral("english"), QStringLiteral("Sorry, what was that?")},
                                                   {QStringLiteral("tag"), QStringLiteral("everyday")},
                                                   {QStringLiteral("note"), mark + QStringLiteral("The usual way.")}})},
    }));
}

// Natural English for a short text: the phrase book's English for text in another language, the text itself as a
// sentence for English. The second part gives two more ways and the phrases found as key terms.
ApiReply Demo::express(const ApiRequest& request, const QString&)
{
    const QString text = request.text("text").trimmed();
    const Rendered english = render(text, foreignColumns(), Column::en);
    // True when no letter belongs to another script; digits and punctuation do not count against
    // it, and an empty text passes. Such a text is taken to be English if the phrase book finds
    // nothing in it.
    const bool latinOnly =
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter() && !isLatinLetter(c); });
    // Empty when the text has letters of another script and no known phrase, because it would
    // otherwise be passed off as English. "你好！" gives "Hello!", and "coffee now" gives "Coffee
    // now.".
    const QString best = !english.found.isEmpty() || latinOnly ? asSentence(english.text) : QString();
    if (request.text("part") == QLatin1String("more")) {
        const QString way = best.isEmpty() ? QStringLiteral("Here's how I'd say it.") : best;
        JSONArray terms;
        for (const auto& [source, phrase] : english.found)
            terms.push_back(
                JSONValue::object({{QStringLiteral("english"), phrase}, {QStringLiteral("chinese"), source}}));
        // The list of terms is not left empty: a text without known phrases gets one stock term.
        if (terms.empty())
            terms.push_back(JSONValue::object({{QStringLiteral("english"), QStringLiteral("put it")},
                                               {QStringLiteral("chinese"), mark + QStringLiteral("express")}}));
        return ApiReply::success(JSONValue::object({
            {QStringLiteral("alternatives"),
             JSONArray{JSONValue::object({{QStringLiteral("english"), mark + QStringLiteral("If I may: ") + way},
                                          {QStringLiteral("tag"), QStringLiteral("formal")}}),
                       JSONValue::object({{QStringLiteral("english"), mark + QStringLiteral("Basically: ") + way},
                                          {QStringLiteral("tag"), QStringLiteral("casual")}})}},
            {QStringLiteral("terms"), std::move(terms)},
            {QStringLiteral("tip"), mark + QStringLiteral("Keep it short.")},
        }));
    }
    // The first phrase found decides the language. Without one, Latin text counts as English and
    // the rest as undetermined.
    const QString language = english.source ? tagOf(*english.source)
                             : latinOnly    ? QStringLiteral("en")
                                            : QStringLiteral("und");
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("language"), language},
        {QStringLiteral("ask"), text},
        {QStringLiteral("best"), mark + (best.isEmpty() ? QStringLiteral("Here is how to say it.") : best)},
        {QStringLiteral("note"), mark + QStringLiteral("A natural, everyday phrasing.")},
        {QStringLiteral("termType"), termType(text)},
    }));
}

ApiReply Demo::followup(const ApiRequest& request, const QString&)
{
    const std::optional<JSONArray> thread = arrayMember(request.json, "thread");
    // The thread alternates question and answer, so two messages make one round, and the present
    // question adds one: 4 messages give 3 rounds. The maximum is reported but not enforced.
    const qint64 rounds = (thread ? qint64(thread->size()) / 2 : 0) + 1;
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("answer"), mark + QStringLiteral("An answer to: ") + request.text("question")},
        {QStringLiteral("refused"), false},
        {QStringLiteral("roundsUsed"), rounds},
        {QStringLiteral("roundsMax"), 5},
        {QStringLiteral("nextQuestion"), QStringLiteral("Can you give another example?")},
    }));
}

// Quotes what the question is about; a question that asks for another style gets the result rewritten in it.
ApiReply Demo::resultFollowup(const ApiRequest& request, const QString&)
{
    // Parts of words looked for in the question, with the first row that occurs winning. "friendl"
    // is cut short so that it fits both "friendly" and "friendlier".
    static const std::pair<const char*, const char*> styles[] = {
        {"polite", "formal"}, {"formal", "formal"},   {"friendl", "friendly"}, {"casual", "friendly"},
        {"short", "concise"}, {"concise", "concise"}, {"natural", "natural"},
    };
    const std::optional<JSONArray> thread = arrayMember(request.json, "thread");
    const QString question = request.text("question");
    const QString result = request.text("result");
    const QString lower = question.toLower();
    const auto style = std::find_if(std::cbegin(styles), std::cend(styles),
                                    [&](const auto& s) { return lower.contains(QLatin1StringView(s.first)); });
    // Without a style word the result stands as it is. Otherwise writeAnswer() rewrites it in the
    // style, and of its answer only "corrected" is used.
    const QString rewritten =
        style == std::cend(styles)
            ? result
            : textMember(writeAnswer(result, QLatin1StringView(style->second), false), "corrected");
    // Counts as a rewrite only if the text really changed; asking for a style that the result
    // already has gives an empty list and false.
    const bool rewrite = !rewritten.isEmpty() && rewritten != result;
    const QString about = request.text("kind") == u"grammar" ? QStringLiteral("the correction follows the usual rule.")
                                                             : QStringLiteral("this is the usual way to say it.");
    // Each element of this thread counts as a round of its own, unlike in followup(), where two
    // make one: 4 elements give round 5.
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("offTopic"), false},
        {QStringLiteral("answer"),
         mark + QStringLiteral("About \u201c%1\u201d: %2").arg(questionSubject(question), about)},
        {QStringLiteral("english"), rewrite ? JSONArray{JSONValue(rewritten)} : JSONArray{}},
        {QStringLiteral("rewrite"), rewrite},
        {QStringLiteral("roundsUsed"), (thread ? qint64(thread->size()) : 0) + 1},
        {QStringLiteral("roundsMax"), 10},
        {QStringLiteral("nextQuestion"), style == std::cend(styles) ? QStringLiteral("Is there a more formal way?")
                                                                    : QStringLiteral("Why is this word used here?")},
    }));
}

ApiReply Demo::synthesize(const ApiRequest& request, const QString&)
{
    // Derived from voice and text, so the same request gives the same hash and a client can use it
    // as a cache key. Sixteen hex digits of the digest are kept.
    const QByteArray digest = QCryptographicHash::hash((request.text("voice") + u'|' + request.text("text")).toUtf8(),
                                                       QCryptographicHash::Sha1);
    return ApiReply::success(JSONValue::object(
        {{QStringLiteral("hash"), QStringLiteral("stand-in-") + QString::fromLatin1(digest.toHex().left(16))}}));
}

ApiReply Demo::audio(const ApiRequest&, const QString&)
{
    // The path is not read: any hash gives the same tone, which is made once and then shared.
    static const QByteArray tone = shortTone();
    return ApiReply::bytes(tone, "audio/wav");
}

// The sections the request names in "dimensions", in its order, else meaning, etymology, collocations and synonyms.
ApiReply Demo::explain(const ApiRequest& request, const QString&)
{
    const QString term = request.text("term");
    // The four sections the demo has texts for. They serve both as the source for named dimensions
    // and as the full answer when none is named.
    const JSONObject known{
        {QStringLiteral("meaning"), mark + QStringLiteral("What \"") + term + QStringLiteral("\" means.")},
        {QStringLiteral("etymology"), mark + QStringLiteral("Where the word comes from.")},
        {QStringLiteral("collocations"), JSONArray{JSONValue(term + QStringLiteral(" well"))}},
        {QStringLiteral("synonyms"), JSONArray{JSONValue("example")}},
    };
    JSONObject sections;
    for (const JSONValue& dimension : arrayMember(request.json, "dimensions").value_or(JSONArray())) {
        // Empty names and values that are no strings are skipped. An unknown name still gets a
        // section, with a stock sentence built from the name, so each dimension that can be read
        // is answered.
        if (const OptionalRef<QString> name = dimension.stringValue(); name && !name->isEmpty())
            sections.setValue(known.value(*name).value_or(JSONValue(mark + QStringLiteral("About ") + *name + u'.')),
                              *name);
    }
    // A request that names nothing usable falls back to the four known sections.
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("term"), term},
        {QStringLiteral("type"), request.text("type")},
        {QStringLiteral("sections"), sections.isEmpty() ? known : sections},
    }));
}

ApiReply Demo::contextSense(const ApiRequest& request, const QString&)
{
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("term"), request.text("term")},
        {QStringLiteral("index"), 0},
        {QStringLiteral("sense"), mark + QStringLiteral("The sense used in this context.")},
    }));
}

// The term as a word, then each of the marked terms (texts) it does not repeat, typed by their words.
ApiReply Demo::distill(const ApiRequest& request, const QString&)
{
    const auto distilled = [](const QString& term, const QString& type) {
        return JSONValue::object(
            {{QStringLiteral("term"), term},
             {QStringLiteral("termType"), type},
             {QStringLiteral("sections"),
              JSONValue::object({{QStringLiteral("meaning"), mark + QStringLiteral("The key idea.")}})}});
    };
    const QString term = request.text("term");
    JSONArray terms{distilled(term, QStringLiteral("word"))};
    // Starts with the term itself, so a marked text equal to it is not listed twice. The
    // comparison is exact: "Cat" and "cat" are two terms.
    QStringList seen{term};
    for (const JSONValue& marked : arrayMember(request.json, "markedTerms").value_or(JSONArray())) {
        const QString text = marked.stringValue().value_or(QString()).trimmed();
        // Blank texts and values that are no strings have become empty by now and are left out.
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.append(text);
            terms.push_back(distilled(text, termType(text)));
        }
    }
    return ApiReply::success(JSONValue::object({{QStringLiteral("terms"), std::move(terms)}}));
}

// ---- writing and grammar ----

// Checks or rewrites the text by the demo's rules; ranges are in UTF-16 units.
ApiReply Demo::write(const ApiRequest& request, const QString&)
{
    // Two fallbacks: the first covers a missing member, the second a value that is no boolean.
    // Either way grouping is on.
    const bool grouped = memberOr(request.json, "groupBySentence", true).boolValue().value_or(true);
    return ApiReply::success(writeAnswer(request.text("text"), request.text("mode"), grouped));
}

ApiReply Demo::records(const ApiRequest& request, const QString& caller)
{
    Account& account = state(caller);
    // A copy, so that the demo record added below is shown without becoming part of the account.
    JSONArray all(account.records.cbegin(), account.records.cend());
    // The demo record goes last, as the oldest. Once it has been adopted it is already among the
    // account's records, and adding it again would show it twice.
    if (!findRecord(account, QString::fromLatin1(seedRecordId), false))
        all.push_back(seedRecord());
    return ApiReply::success(paged(all, request.query));
}

ApiReply Demo::record(const ApiRequest& request, const QString& caller)
{
    // Stored ids are in lower case, since putRecord() writes them so; the id from the path has to
    // be lowered before it is compared as text.
    const QString id = request.segments.value(2).toLower();
    for (const JSONValue& record : state(caller).records) {
        if (record.member("id") == JSONValue(id))
            return ApiReply::success(record);
    }
    // Comes after the account's own records, so an adopted demo record is shown with its messages
    // and points.
    if (id == QLatin1String(seedRecordId))
        return ApiReply::success(seedRecord());
    return ApiReply::failure(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such record."));
}

// Stores a record as new or over the one with the same id, and returns the id used. It sets the
// counts and the date itself, whatever the client sent. It does not save: the caller calls
// storeLibrary() when its own changes are done.
QString Demo::putRecord(Account& account, JSONObject record)
{
    const JSONValue given = record.value(QStringLiteral("id")).value_or(JSONValue());
    // A missing or unreadable id gets a new random one. The normal form, lower case without
    // braces, is what the text comparisons elsewhere depend on.
    const QString id = given.uuidValue().value_or(QUuid::createUuid()).toString(QUuid::WithoutBraces).toLower();
    const auto same = [&id](const JSONValue& r) { return r.member("id") == JSONValue(id); };
    // The iterator is used again further down, so the list of records must not change in between.
    const auto earlier = std::find_if(account.records.begin(), account.records.end(), same);
    if (earlier != account.records.end()) {
        // What the new copy lacks (its points and questions) stays as kept.
        JSONObject merged = earlier->objectValue().value_or(JSONObject());
        // Members of the new copy win over the kept ones of the same name.
        for (const auto& [name, value] : record)
            merged.setValue(value, name);
        record = std::move(merged);
    }
    const JSONValue items = record.value(QStringLiteral("items")).value_or(JSONValue());
    // A record without items (the demo's own) keeps the count it was given.
    qint64 corrections =
        items.isArray()
            ? 0
            : qint64(record.value(QStringLiteral("corrections")).value_or(JSONValue(0)).int32Value().value_or(0));
    // Counts the items that were not undone: three items with one undone give 2. A missing mark,
    // or one that is no boolean, counts as not undone.
    for (const JSONValue& item : items.arrayValue().value_or(JSONArray()))
        corrections += item.member("undone").value_or(JSONValue()).boolValue().value_or(false) ? 0 : 1;
    const JSONValue messages = record.value(QStringLiteral("messages")).value_or(JSONValue());
    qint64 asked = 0;
    // Only messages with the role "user" are questions; the answers in the same list do not count.
    for (const JSONValue& message : messages.arrayValue().value_or(JSONArray()))
        asked += textMember(message, "role") == u"user" ? 1 : 0;
    record.setValue(id, QStringLiteral("id"));
    // Worked out after the merge, so an update that leaves out the draft is counted on the kept
    // one.
    record.setValue(qint64(wordCount(textMember(JSONValue(record), "draft"))), QStringLiteral("words"));
    record.setValue(corrections, QStringLiteral("corrections"));
    record.setValue(asked, QStringLiteral("asked"));
    // The date of the first save stays through later ones; a new record gets the present time even
    // if the client sent a date.
    record.setValue(earlier == account.records.end() ? JSONValue(nowText())
                                                     : earlier->member("createdAt").value_or(JSONValue(nowText())),
                    QStringLiteral("createdAt"));
    // New records go to the front because the list runs from newest to oldest. An updated one
    // keeps its place.
    if (earlier == account.records.end())
        account.records.prepend(JSONValue(std::move(record)));
    else
        *earlier = JSONValue(std::move(record));
    return id;
}

// Each kept point counts the times its key was kept: with the account's other records, then in this one.
ApiReply Demo::keepRecord(const ApiRequest& request, const QString& caller)
{
    if (!request.json || !request.json->isObject())
        return ApiReply::failure(400, QStringLiteral("INVALID_RECORD"), QStringLiteral("A record is a JSON object."));
    Account& account = state(caller);
    JSONObject record = *request.json->objectValue();
    const std::optional<QUuid> given = memberOr(request.json, "id").uuidValue();
    // Brought into the stored form, because keptPoints() compares ids as text. It is empty for a
    // record without an id, and then no record is left out of the count.
    const QString givenId = given ? given->toString(QUuid::WithoutBraces).toLower() : QString();
    // Leaves out the record's own earlier copy, whose points are about to be replaced; counting
    // them would raise the numbers each time the same record is saved.
    QHash<QString, qint64> seen = keptPoints(account, givenId);
    // If two other records hold the key "spelling.ie" once each, a point with that key gets 3
    // here.
    const JSONArray kept = countPoints(arrayMember(request.json, "points").value_or(JSONArray()), seen);
    record.setValue(kept, QStringLiteral("points"));
    const QString id = putRecord(account, std::move(record));
    storeLibrary();
    return ApiReply::success(JSONValue::object({{QStringLiteral("id"), id}, {QStringLiteral("points"), kept}}));
}

ApiReply Demo::deleteRecord(const ApiRequest& request, const QString& caller)
{
    const QString id = request.segments.value(2).toLower();
    // An unknown id removes nothing and still gets a success, so a repeated delete does no harm.
    state(caller).records.removeIf([&](const JSONValue& record) { return record.member("id") == JSONValue(id); });
    storeLibrary();
    return ApiReply::success(nullptr);
}

// The messages join the record's conversation, when the record is known; its questions are counted again.
ApiReply Demo::appendMessages(const ApiRequest& request, const QString& caller)
{
    const JSONArray messages = arrayMember(request.json, "messages").value_or(JSONArray());
    Account& account = state(caller);
    // Adopting is allowed here, so a question about the demo record turns it into a stored one.
    // For an unknown id nothing is kept, though the reply still counts the messages.
    if (JSONValue* record = findRecord(account, request.segments.value(2).toLower(), true)) {
        JSONObject changed = record->objectValue().value_or(JSONObject());
        JSONArray all = arrayMember(*record, "messages").value_or(JSONArray());
        all.insert(all.end(), messages.cbegin(), messages.cend());
        changed.setValue(std::move(all), QStringLiteral("messages"));
        // `changed` is a full copy with its id, so putRecord() finds the same record and counts
        // its questions again.
        putRecord(account, std::move(changed));
        storeLibrary();
    }
    return ApiReply::success(JSONValue::object({{QStringLiteral("count"), qint64(messages.size())}}));
}

// The points join the record's own, each counting the times its key was kept, the record's earlier points
// included. The data is the array of the points added.
ApiReply Demo::appendPoints(const ApiRequest& request, const QString& caller)
{
    const QString id = request.segments.value(2).toLower();
    Account& account = state(caller);
    // Unlike appendMessages(), an unknown record is an error here.
    JSONValue* record = findRecord(account, id, true);
    if (!record)
        return ApiReply::failure(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such record."));
    // The empty id leaves no record out: the points are added to those of this record, so its
    // earlier ones must count.
    QHash<QString, qint64> seen = keptPoints(account, QString());
    const JSONArray kept = countPoints(arrayMember(request.json, "points").value_or(JSONArray()), seen);
    JSONObject changed = record->objectValue().value_or(JSONObject());
    JSONArray all = arrayMember(*record, "points").value_or(JSONArray());
    all.insert(all.end(), kept.cbegin(), kept.cend());
    changed.setValue(std::move(all), QStringLiteral("points"));
    putRecord(account, std::move(changed));
    storeLibrary();
    return ApiReply::success(JSONValue(kept));
}

// Expects the id in lower case. The pointer goes into the account's list and holds only until
// records are added or removed; null means not found.
JSONValue* Demo::findRecord(Account& account, const QString& id, bool adoptSeed)
{
    const auto same = [&id](const JSONValue& r) { return r.member("id") == JSONValue(id); };
    auto found = std::find_if(account.records.begin(), account.records.end(), same);
    if (found == account.records.end() && adoptSeed && id == QLatin1String(seedRecordId)) {
        account.records.append(seedRecord()); // the oldest, with its own date
        // Taken anew after the append, which makes earlier iterators into the list invalid.
        found = std::prev(account.records.end());
    }
    return found == account.records.end() ? nullptr : &*found;
}

// Counts how often each key occurs in the points of the account's records. Points without a key
// are counted together under the empty text.
QHash<QString, qint64> Demo::keptPoints(const Account& account, const QString& exceptId)
{
    QHash<QString, qint64> seen;
    for (const JSONValue& other : account.records) {
        if (exceptId.isEmpty() || other.member("id") != JSONValue(exceptId)) {
            for (const JSONValue& point : arrayMember(other, "points").value_or(JSONArray()))
                ++seen[textMember(point, "key")];
        }
    }
    return seen;
}

// Numbers the points in order and carries the counts on in `seen`. Two points with the same key in
// one request get consecutive numbers: with 2 already seen they become 3 and 4.
JSONArray Demo::countPoints(const JSONArray& points, QHash<QString, qint64>& seen)
{
    JSONArray kept;
    for (const JSONValue& point : points) {
        // Something that is no object is not dropped but becomes an object with nothing but its
        // count, so the result has as many elements as the input.
        JSONObject copy = point.isObject() ? *point.objectValue() : JSONObject();
        copy.setValue(++seen[textMember(point, "key")], QStringLiteral("occurrences"));
        kept.push_back(JSONValue(std::move(copy)));
    }
    return kept;
}

ApiReply Demo::stats(const ApiRequest& request, const QString& caller)
{
    // The number is given back to the client but does not limit which records count; missing or
    // below 1, it becomes 1.
    const int days = std::max(1, request.query.queryItemValue(QStringLiteral("days")).toInt());
    // One for the demo record plus the account's own. The other figures follow from it: with 2
    // records there are 3 checks, 60 words and 6 errors, which is the fixed 10 per 100 words, and
    // the two categories share the errors evenly. Change one factor and the rest must follow.
    const qint64 checks = 1 + qint64(state(caller).records.size());
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("days"), days},
        {QStringLiteral("checks"), checks},
        {QStringLiteral("words"), checks * 20},
        {QStringLiteral("errors"), checks * 2},
        {QStringLiteral("errorsPer100Words"), 10.0},
        {QStringLiteral("categories"),
         JSONArray{JSONValue::object(
                       {{QStringLiteral("code"), QStringLiteral("spelling")}, {QStringLiteral("errors"), checks}}),
                   JSONValue::object({{QStringLiteral("code"), QStringLiteral("capitalization")},
                                      {QStringLiteral("errors"), checks}})}},
    }));
}

ApiReply Demo::points(const ApiRequest& request, const QString& caller)
{
    const QString category = request.query.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded);
    JSONArray all;
    // Both the bound and the index go with pointIds; a further point needs this loop, the one in
    // point() and pointSummary() extended together.
    for (int i = 0; i < 2; ++i) {
        const JSONValue point = pointSummary(i);
        if (state(caller).deletedPoints.contains(QString::fromLatin1(pointIds[i])))
            continue;
        // An empty or missing category means no filter. The paging below comes after the filters,
        // so its total counts what is left.
        if (!category.isEmpty() && point.member("category") != JSONValue(category))
            continue;
        all.push_back(point);
    }
    return ApiReply::success(paged(all, request.query));
}

ApiReply Demo::point(const ApiRequest& request, const QString& caller)
{
    const QString id = request.segments.value(2).toLower();
    for (int i = 0; i < 2; ++i) {
        // A deleted point answers as if it did not exist, in line with the list in points().
        if (id != QLatin1String(pointIds[i]) || state(caller).deletedPoints.contains(id))
            continue;
        // Starts from the same summary that the list shows and adds to it, so the two views agree
        // on the members they share.
        JSONObject detail = *pointSummary(i).objectValue();
        detail.setValue(JSONValue::object({{QStringLiteral("explanation"),
                                            mark + QStringLiteral("Why this is written the way it is.")},
                                           {QStringLiteral("examples"), JSONArray{JSONValue("I will receive it.")}}}),
                        QStringLiteral("sections"));
        detail.setValue(JSONArray{JSONValue::object({
                            {QStringLiteral("recordId"), QString::fromLatin1(seedRecordId)},
                            {QStringLiteral("correctionId"), QStringLiteral("3c1d2e4f-0000-4a00-8000-0000000000c1")},
                            {QStringLiteral("ordinal"), i + 1},
                            {QStringLiteral("from"), i == 0 ? QStringLiteral("recieve") : QStringLiteral("i")},
                            {QStringLiteral("to"), i == 0 ? QStringLiteral("receive") : QStringLiteral("I")},
                            {QStringLiteral("sentence"), QStringLiteral("i will recieve it tomorrow.")},
                            {QStringLiteral("correctedSentence"), QStringLiteral("I will receive it tomorrow.")},
                            {QStringLiteral("asked"), false},
                            {QStringLiteral("at"), QStringLiteral("2026-01-02T10:00:00Z")},
                        })},
                        QStringLiteral("history"));
        return ApiReply::success(detail);
    }
    return ApiReply::failure(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No such grammar point."));
}

ApiReply Demo::deletePoint(const ApiRequest& request, const QString& caller)
{
    // The id is noted without a check, so deleting an unknown or already deleted point succeeds
    // too. The set belongs to the account in memory and is not part of the library file.
    state(caller).deletedPoints.insert(request.segments.value(2).toLower());
    return ApiReply::success(nullptr);
}

ApiReply Demo::grammarAsk(const ApiRequest& request, const QString&)
{
    // Two messages of the thread make one round, as in followup(). The request's "focus" is handed
    // back as it came, or as an empty array when there is none.
    const std::optional<JSONArray> thread = arrayMember(request.json, "thread");
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("answer"), mark + QStringLiteral("An answer to: ") + request.text("question")},
        {QStringLiteral("focus"), memberOr(request.json, "focus", JSONArray{})},
        {QStringLiteral("ambiguous"), JSONArray{}},
        {QStringLiteral("truncated"), false},
        {QStringLiteral("roundsUsed"), (thread ? qint64(thread->size()) / 2 : 0) + 1},
        {QStringLiteral("roundsMax"), 5},
    }));
}

ApiReply Demo::grammarDistill(const ApiRequest& request, const QString&)
{
    // distilledPoints() works on the record given in the request, not on a stored one; missing
    // lists are passed as empty, a missing record as null. Nothing is kept here: a client stores
    // points through keepRecord() or appendPoints().
    const JSONArray points =
        distilledPoints(memberOr(request.json, "record"), arrayMember(request.json, "asked").value_or(JSONArray()),
                        arrayMember(request.json, "chosen").value_or(JSONArray()));
    return ApiReply::success(JSONValue::object({{QStringLiteral("points"), points}}));
}

// The corrected sentence becomes a library entry of the type "sentence" that lists the records it was saved with:
// "created" for a new entry, "merged" when an entry of that text gains the record, else "unchanged". The record is
// kept with the account's writing records.
ApiReply Demo::saveSentence(const ApiRequest& request, const QString& caller)
{
    constexpr int maxWords = 60;
    const QString sentence = request.text("correctedSentence").trimmed();
    if (sentence.isEmpty())
        return ApiReply::failure(400, QStringLiteral("INVALID_ENTRY"), QStringLiteral("The sentence is empty."));
    const QStringList pieces = sentence.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Counts the pieces that hold at least one letter, so "Hello - 3 !" has one word and numbers
    // and loose marks do not use up the limit. Sixty words pass, sixty-one do not.
    if (std::count_if(pieces.cbegin(), pieces.cend(), [](const QString& piece) {
            return std::any_of(piece.cbegin(), piece.cend(), [](QChar c) { return c.isLetter(); });
        }) > maxWords)
        return ApiReply::failure(400, QStringLiteral("SENTENCE_TOO_LONG"),
                                 QStringLiteral("A saved sentence has at most %1 words.").arg(maxWords));
    Account& account = state(caller);
    const JSONValue record = memberOr(request.json, "record");
    // The record goes in first because the entry needs its id. If the request has no record, an
    // empty one is stored under a new id.
    const QString recordId = putRecord(account, record.objectValue().value_or(JSONObject()));
    // The same form of key that saveEntry() uses, so lookup() with the type "sentence" finds this
    // entry.
    const QString key = QStringLiteral("sentence|") + sentence;
    JSONObject entry;
    QString outcome = QStringLiteral("created");
    if (const auto found = account.entries.constFind(key); found != account.entries.constEnd() && found->isObject()) {
        entry = *found->objectValue();
        // Provisional: it becomes "merged" below if the record is new to the entry.
        outcome = QStringLiteral("unchanged");
    } else {
        entry = JSONObject{{QStringLiteral("id"), JSONValue::fromUUID(QUuid::createUuid())},
                           {QStringLiteral("type"), QStringLiteral("sentence")},
                           {QStringLiteral("text"), sentence},
                           {QStringLiteral("categories"), JSONArray{}}};
        // The original sentence and its meaning are set only on creation; saving the sentence
        // again does not change them.
        if (const QString written = request.text("sentence"); !written.isEmpty())
            entry.setValue(written, QStringLiteral("source"));
        if (const QString meaning = request.text("meaning"); !meaning.isEmpty())
            entry.setValue(meaning, QStringLiteral("meaning"));
    }
    JSONArray recordIds = arrayMember(JSONValue(entry), "recordIds").value_or(JSONArray());
    // A record is listed once. The first save gives "created", the same record again "unchanged",
    // and a second record "merged". A record sent without an id gets a new one each time and so
    // counts as a different record.
    if (std::find(recordIds.cbegin(), recordIds.cend(), JSONValue(recordId)) == recordIds.cend()) {
        recordIds.push_back(recordId);
        if (outcome != u"created")
            outcome = QStringLiteral("merged");
    }
    entry.setValue(std::move(recordIds), QStringLiteral("recordIds"));
    account.entries.insert(key, JSONValue(entry));
    // One save covers both the record and the entry; up to here both changes are in memory only.
    storeLibrary();
    return ApiReply::success(JSONValue::object({
        {QStringLiteral("entryId"), entry.value(QStringLiteral("id")).value_or(JSONValue())},
        {QStringLiteral("outcome"), outcome},
        {QStringLiteral("recordId"), recordId},
    }));
}

} // namespace vantrop::standin
