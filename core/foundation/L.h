// Localised texts: dotted keys resolved in the interface language over the language packs of the core resources.
#pragma once

#include "core/foundation/EventSource.h"
#include "core/foundation/JSONValue.h"
#include "core/foundation/Locked.h"
#include "core/foundation/NotificationCenter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vantrop::L {

// Named placeholder values of a text ("{name}" takes args["name"]; "count" also chooses the plural form).
using Args = QHash<QString, QString>;
// The texts of one language: flat keys to texts.
using Texts = QHash<QString, QString>;

// One row of the languages list.
struct LanguageRow {
    QString tag;
    QString nativeName;
    QString plural; // "one-other", "pt", or anything else (no plural forms)
    std::optional<QString> uiFallback;
    std::optional<QString> base;

    bool operator==(const LanguageRow&) const = default;
};

// The merged texts of one language.
struct Pack {
    QString tag;
    Texts texts;

    bool operator==(const Pack&) const = default;
};

// The interface language, its fallback chain and whether the pseudo-locale may be chosen.
struct State {
    QString language;
    QList<Pack> chain;
    bool allowPseudo = false;
};

// One piece of a parsed text template: literal text or a placeholder name.
struct Part {
    enum class Kind { text, placeholder };
    Kind kind = Kind::text;
    QString value;

    static Part text(QString value) { return {Kind::text, std::move(value)}; }
    static Part placeholder(QString name) { return {Kind::placeholder, std::move(name)}; }

    bool operator==(const Part&) const = default;
};

enum class PluralForm { one, other };

inline const QString englishTag = QStringLiteral("en");
inline const QString pseudoTag = QStringLiteral("qps");
// Posted on the default notification centre after each change; user info {"language": new tag}.
inline const QString languageDidChange = QStringLiteral("VantropLanguageDidChange");

// A packaging fault of a resource bundle: no languages list, no "languages" array, or no English pack with
// "error.unknown".
class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The languages list and packs of one resource bundle; its contents never change once loaded. A pack is read when
// it is first asked for (English at load): a language has a pack when one of its files holds a JSON object.
struct Catalog {
    QStringList order;                // row tags in file order, repeats kept
    QHash<QString, LanguageRow> rows; // a repeated tag keeps its later row

    // Reads <sharedDir>/languages.json, then the packs of sharedDir and of localesDir (directories of the
    // file system or of the Qt resource system); throws BundleError on a packaging fault.
    static Catalog load(const QString& sharedDir, const QString& localesDir);
    static void loadLanguageRows(Catalog& catalog, const QString& sharedDir);
    static void loadPacks(Catalog& catalog, const QStringList& dirs);

    bool hasPack(const QString& tag) const;
    // The merged texts of the tag's pack (later folders override earlier ones key by key); empty when it has none.
    Texts pack(const QString& tag) const;
    // Every canonical tag with a pack, sorted; reads them all.
    QStringList packTags() const;

    QStringList chainTags(const QString& tag) const;
    QList<Pack> chainPacks(const QString& tag) const;
    QString resolveTag(const QString& tag) const;
    QString pluralRule(const QString& tag) const; // "none" for a tag without a row

private:
    std::optional<Texts> readPack(const QString& tag) const;
    std::optional<Texts> readOnce(const QString& tag) const; // the tag's pack, read on its first ask

    QHash<QString, QStringList> m_packFiles; // canonical tag to its files, in merge order
    // Packs read so far (none: the tag's files hold no pack); shared by copies, thread-safe.
    std::shared_ptr<Locked<QHash<QString, std::optional<Texts>>>> m_read =
        std::make_shared<Locked<QHash<QString, std::optional<Texts>>>>();
};

// The engine behind the L functions: a catalog plus the interface-language state. The process uses one (shared());
// tests build their own over fixture bundles.
class Engine {
public:
    explicit Engine(Catalog catalog, NotificationCenter& center = NotificationCenter::defaultCenter());
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const Catalog& catalog() const { return m_catalog; }

    QString lookup(const QString& key, const Args& args = {}, const std::optional<QString>& fallback = std::nullopt,
                   const std::optional<State>& in = std::nullopt) const;
    QString text(const QString& key, const Args& args = {}) const;
    QString textWithFallback(const QString& key, const Args& args, const QString& fallback) const;
    QString textInLanguage(const QString& key, const Args& args, const QString& language) const;
    QString errorText(const std::optional<QString>& code, const Args& args = {},
                      const std::optional<QString>& fallback = std::nullopt) const;
    bool hasText(const QString& key) const;

    QString language() const;
    QString setLanguage(const std::optional<QString>& tag);
    QString systemLanguage() const;
    bool allowPseudo() const;
    void setAllowPseudo(bool allow);

    QStringList availableLanguages() const;
    QString nativeName(const QString& tag) const;
    QString languageName(const QString& tag) const;

    EventSource<QString>& changes() { return m_changes; }

private:
    State stateFor(const QString& language) const;

    const Catalog m_catalog;
    NotificationCenter& m_center;
    mutable Locked<State> m_state;
    EventSource<QString> m_changes;
};

// The process-wide engine over ":/core/Shared" and ":/core/Locales", built on first use; a packaging fault stops
// the process.
Engine& shared();

// Tag types that select the other forms of text().
struct Fallback {
    QString text;
};
struct InLanguage {
    QString tag;
};

// The text of the key in the interface language; the key itself when no pack of the chain has it.
QString text(const QString& key, const Args& args = {});
// As text(), but the fallback instead of the key when no pack has it.
QString text(const QString& key, const Args& args, const Fallback& fallback);
// The text in the given language (its own chain), never pseudo-localised.
QString text(const QString& key, const Args& args, const InLanguage& language);
// The user text of a server error: "error." + code, else the fallback, else "error.unknown".
QString errorText(const std::optional<QString>& code, const Args& args = {},
                  const std::optional<QString>& fallback = std::nullopt);
// Error arguments from a reply's members: whole numbers as integers, other numbers in shortest form, strings as
// they are; other kinds are dropped.
Args textArgs(const JSONObject& members);
// Whether a pack of the current chain has a non-empty text for exactly this key.
bool hasText(const QString& key);
QString lookup(const QString& key, const Args& args = {}, const std::optional<QString>& fallback = std::nullopt,
               const std::optional<State>& in = std::nullopt);

QString language();
// Switches the interface language ("auto", empty or none follow the system) and returns the tag now in effect.
QString setLanguage(const std::optional<QString>& tag);
QString systemLanguage();
bool allowPseudo();
void setAllowPseudo(bool allow);
QStringList availableLanguages();
QString nativeName(const QString& tag);
QString languageName(const QString& tag);
EventSource<QString>& changes();

// The system's preferred languages, most preferred first (QLocale::system().uiLanguages() unless replaced).
QStringList preferredLanguages();
// Replaces the provider; the application installs none, tests install fixed lists. An empty function restores the
// system's provider.
void setPreferredLanguagesProvider(std::function<QStringList()> provider);

// Template pieces, placeholder filling, the pseudo-locale form and the plural rule.
QList<Part> parseTemplate(const QString& text);
QString fillPlaceholders(const QList<Part>& parts, const Args& args);
QString pseudoLocalize(const QString& text);
PluralForm pluralForm(const QString& rule, double count);

} // namespace vantrop::L
