/*
 * Finds a Hunspell dictionary for a language tag, opens it through the dynamically loaded library
 * and checks words against it. A lookup turns the tag into the name of an .aff and .dic pair;
 * opening then loads the library, creates the handle and reads the dictionary's encoding. That
 * encoding decides how each word is converted before the library sees it. The resulting object
 * owns the handle and holds a lock around each spelling call.
 */
#include "platform/spell/SpellDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <hunspell/hunspell.h>

#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vantrop::platform {
namespace {

// The tag becomes part of a file path and of a wildcard pattern, so "/", "." and "*" must not get
// through. Only ASCII letters and digits pass, not everything Unicode calls a letter.
bool isPlainTag(const QString& language)
{
    if (language.isEmpty() || language.size() > 35) {
        return false;
    }
    for (QChar c : language) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The few calls of Hunspell's C interface, loaded with the library when the first dictionary is opened: a process
// that never checks a word does not map it.
struct HunspellApi {
    decltype(&Hunspell_create) create = nullptr;
    decltype(&Hunspell_destroy) destroy = nullptr;
    decltype(&Hunspell_spell) spell = nullptr;
    decltype(&Hunspell_get_dic_encoding) dictionaryEncoding = nullptr;

    // The library's calls, or nullptr when it is not installed.
    static const HunspellApi* load()
    {
        // The static is initialised once, even with several threads arriving together. A failed
        // load is kept too, so later calls return nullptr without trying again.
        static const std::optional<HunspellApi> api = []() -> std::optional<HunspellApi> {
            void* library = ::dlopen("libhunspell-1.7.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library)
                return std::nullopt;
            HunspellApi calls;
            calls.create = reinterpret_cast<decltype(calls.create)>(::dlsym(library, "Hunspell_create"));
            calls.destroy = reinterpret_cast<decltype(calls.destroy)>(::dlsym(library, "Hunspell_destroy"));
            calls.spell = reinterpret_cast<decltype(calls.spell)>(::dlsym(library, "Hunspell_spell"));
            calls.dictionaryEncoding =
                reinterpret_cast<decltype(calls.dictionaryEncoding)>(::dlsym(library, "Hunspell_get_dic_encoding"));
            if (!calls.create || !calls.destroy || !calls.spell || !calls.dictionaryEncoding)
                return std::nullopt; // the library stays loaded: it may run code at unload
            return calls;
        }();
        return api ? &*api : nullptr;
    }
};

// Carries the table of loaded calls along with the handle. The table lives in a function-local
// static of load(), so the pointer outlasts ordinary owners.
struct HunspellDeleter {
    const HunspellApi* api;
    void operator()(Hunhandle* handle) const { api->destroy(handle); }
};
using HunspellPtr = std::unique_ptr<Hunhandle, HunspellDeleter>;

bool hasPair(const QDir& dir, const QString& name)
{
    return QFileInfo(dir.filePath(name + QStringLiteral(".aff"))).isFile() &&
           QFileInfo(dir.filePath(name + QStringLiteral(".dic"))).isFile();
}

class HunspellDictionary final : public SpellDictionary {
public:
    HunspellDictionary(QString name, HunspellPtr hunspell, bool utf8)
        : m_name(std::move(name)), m_hunspell(std::move(hunspell)), m_utf8(utf8)
    {}

    QString name() const override { return m_name; }

    bool isCorrect(const QString& word) const override
    {
        std::string encoded;
        if (m_utf8) {
            encoded = word.toStdString();
        } else {
            // Characters are checked before the conversion because toLatin1() would replace what
            // it cannot represent. "é" (U+00E9) passes as the byte E9; "œ" (U+0153) makes the word
            // incorrect.
            for (QChar c : word) {
                if (c.unicode() > 0xFF) {
                    return false; // not writable in the dictionary's Latin-1
                }
            }
            const QByteArray latin1 = word.toLatin1();
            encoded.assign(latin1.constData(), size_t(latin1.size()));
        }
        // The conversion above touches no shared state, so the lock covers just the library call.
        const std::lock_guard lock(m_mutex);
        return m_hunspell.get_deleter().api->spell(m_hunspell.get(), encoded.c_str()) != 0;
    }

private:
    QString m_name;
    HunspellPtr m_hunspell;
    bool m_utf8;
    mutable std::mutex m_mutex; // Hunspell objects are not safe for concurrent use
};

} // namespace

std::optional<QString> hunspellDictionaryName(const QString& language, const QString& directory)
{
    if (!isPlainTag(language)) {
        return std::nullopt;
    }
    const QDir dir(directory);
    // Tags may use a hyphen where the file names use an underscore: "en-GB" looks for en_GB.aff
    // and en_GB.dic. Letter case is left alone.
    const QString base = QString(language).replace(u'-', u'_');
    if (hasPair(dir, base)) {
        return base;
    }
    // Without this step, plain "en" would take the first regional name in sorted order, for
    // example en_AU ahead of en_US.
    if (base == u"en" && hasPair(dir, QStringLiteral("en_US"))) {
        return QStringLiteral("en_US");
    }
    // For "de" with de_AT and de_DE installed, de_AT is tried first. A .dic without its .aff is
    // passed over. A tag with a region, such as "en_GB", does not fall back to another region.
    QStringList names = dir.entryList({base + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
    for (QString& file : names) {
        // Cuts off ".dic", so "de_AT.dic" becomes "de_AT".
        file.chop(4);
        if (hasPair(dir, file)) {
            return file;
        }
    }
    return std::nullopt;
}

std::unique_ptr<SpellDictionary> openHunspellDictionary(const QString& language, const QString& directory)
{
    const std::optional<QString> name = hunspellDictionaryName(language, directory);
    if (!name) {
        return nullptr;
    }
    const HunspellApi* api = HunspellApi::load();
    if (!api) {
        return nullptr;
    }
    const QDir dir(directory);
    const QByteArray aff = QFile::encodeName(dir.filePath(*name + QStringLiteral(".aff")));
    const QByteArray dic = QFile::encodeName(dir.filePath(*name + QStringLiteral(".dic")));
    // From here the handle is owned, so the early returns below destroy it.
    HunspellPtr hunspell(api->create(aff.constData(), dic.constData()), HunspellDeleter{api});
    if (!hunspell) {
        return nullptr;
    }
    const char* dictionaryEncoding = api->dictionaryEncoding(hunspell.get());
    // Upper case lets the comparisons accept any spelling of case, such as "utf-8".
    const QString encoding = QString::fromLatin1(dictionaryEncoding ? dictionaryEncoding : "").toUpper();
    bool utf8 = false;
    if (encoding == u"UTF-8") {
        utf8 = true;
    } else if (encoding != u"ISO8859-1" && encoding != u"ISO-8859-1") {
        return nullptr; // an encoding we cannot write words in
    }
    // Passes on the resolved name, which can differ from the tag: "en" may give "en_US".
    return std::make_unique<HunspellDictionary>(*name, std::move(hunspell), utf8);
}

} // namespace vantrop::platform
