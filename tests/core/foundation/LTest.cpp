/*
 * Checks how the language list and text packs are read from disk, how a text is found along a
 * chain of languages, how plural forms, placeholders and the pseudo locale shape it, and how a
 * language switch is announced. The catalog and engine tests write small JSON files into a Bundle,
 * load a Catalog from it and give that to an Engine with a NotificationCenter of its own, so a
 * switch in one test is not seen by another. The LResources tests use the process-wide L over the
 * application's resources, so the one that switches the language must put it back.
 */
#include "core/foundation/L.h"

#include "core/foundation/LanguageTags.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

// A resource bundle on disk: the Shared and Locales folders that Catalog::load reads.
class Bundle {
public:
    // Both folders are made up front because opening a QFile for writing does not create missing
    // parent folders. A test that leaves one of them empty still passes an existing path to the
    // loader.
    Bundle()
    {
        EXPECT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("Shared"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Locales"));
    }

    // Returns the bundle itself, so a test can chain the files it needs. Writing the same name
    // twice replaces the earlier content.
    Bundle& shared(const QString& name, const QByteArray& content) { return put("Shared/" + name, content); }
    Bundle& locale(const QString& name, const QByteArray& content) { return put("Locales/" + name, content); }

    L::Catalog load() const { return L::Catalog::load(m_dir.filePath("Shared"), m_dir.filePath("Locales")); }

private:
    Bundle& put(const QString& path, const QByteArray& content)
    {
        // The file is closed, and its buffer flushed, when this local goes out of scope, so a load
        // that follows sees the full content.
        QFile file(m_dir.filePath(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return *this;
    }

    // The folder is deleted together with the Bundle, so a Catalog that still has packs to read
    // must not outlive it.
    QTemporaryDir m_dir;
};

// The list covers repeated tags, a base chain (ms -> id), a UI fallback (zh-TW -> zh-CN), a cycle (a <-> b) and
// rows that are skipped or lack members.
const QByteArray languagesList = R"({"languages": [
    {"tag": "en", "nativeName": "English", "plural": "one-other"},
    {"tag": "pt-BR", "nativeName": "Português", "plural": "pt"},
    {"tag": "zh-TW", "nativeName": "繁體中文", "uiFallback": "zh-CN"},
    {"tag": "zh-CN", "nativeName": "简体中文"},
    {"tag": "ja"},
    {"tag": "ms", "base": "id", "uiFallback": "ja"},
    {"tag": "id", "plural": 7},
    {"tag": "a", "base": "b"},
    {"tag": "b", "base": "a"},
    "not a row",
    {"nativeName": "no tag"},
    {"tag": 5},
    {"tag": "ko", "nativeName": "old"},
    {"tag": "ko", "nativeName": "한국어"}
]})";

// Writes one pack for each situation the tests need. Both folders hold an en.json, and
// "shared.key" is in both to show which one wins. The ko.json pack starts with a UTF-8 byte order
// mark, vi.json breaks off in the middle, and es.json has text after its closing brace. There is
// no pack for "ms", "a" or "b", although they have rows in the list.
void fillFixture(Bundle& bundle)
{
    // The "n" keys cover the plural forms and the bare key, "k" has no forms at all, and "nested"
    // and "number" hold values that are not strings. "error.unknown" has to be present, because
    // loading fails without it.
    bundle.shared("languages.json", languagesList)
        .shared("en.json", R"({"error.unknown": "Something failed", "greet": "Hi {name}", "save": "Save",
                              "n_one": "one", "n_other": "other", "n": "bare", "k": "k only",
                              "only.en": "English only", "empty.ja": "from English", "shared.key": "shared",
                              "count.text": "{count} files", "lang.name.ja": "Japanese", "nested": {"x": "y"},
                              "number": 5, "error.LIMIT": "At most {max} a day"})")
        .locale("en.json", R"({"shared.key": "locale wins"})")
        .locale("zh.json", R"({"greet": "not a canonical name"})")
        .locale("EN.json", R"({"greet": "not a canonical name"})")
        .locale("ja.json", R"({"greet": "こんにちは {name}", "empty.ja": "", "n_other": "ja other"})")
        .locale("pt-BR.json", R"({"n_one": "um", "n_other": "outros"})")
        .locale("zh-CN.json", R"({"only.cn": "简体"})")
        .locale("zh-TW.json", R"({"greet": "繁 {name}"})")
        .locale("id.json", R"({"x.id": "id text"})")
        .locale("ko.json", "\xEF\xBB\xBF{\"greet\": \"안녕\"}")
        .locale("vi.json", R"({"greet": )")
        .locale("es.json", R"({"greet": "hola"} x)")
        .locale("ms.txt", R"({"greet": "not json by name"})");
}

// Gives each caller a freshly loaded Catalog over the same files, so the files are written once
// but no loaded state is passed between tests.
L::Catalog fixtureCatalog()
{
    // Packs are read when first asked for, so the fixture's files stay for the whole run.
    static Bundle bundle;
    // A static is initialized once, so the files are written on the first call and not again. The
    // comma expression runs the fill and then yields the true that is stored.
    [[maybe_unused]] static const bool filled = (fillFixture(bundle), true);
    return bundle.load();
}

// Restores the system's preferred-languages provider when the test ends.
struct PreferredLanguages {
    explicit PreferredLanguages(QStringList languages)
    {
        // The lambda keeps its own copy of the list, because the provider is called later, when
        // the constructor's parameter no longer exists.
        L::setPreferredLanguagesProvider([languages] { return languages; });
    }
    ~PreferredLanguages() { L::setPreferredLanguagesProvider({}); }
};

} // namespace

// Shows that "order" and "rows" treat a repeated tag differently, and which files count as packs.
TEST(LCatalog, ReadsRowsInFileOrderAndMergesPacksByCanonicalName)
{
    const L::Catalog catalog = fixtureCatalog();

    // "ko" is listed twice because the order keeps repeated tags, while the row looked up below is
    // the later one, which replaced "old". The bare string, the row without a tag and the row
    // whose tag is a number leave no trace.
    EXPECT_EQ(catalog.order, QStringList({"en", "pt-BR", "zh-TW", "zh-CN", "ja", "ms", "id", "a", "b", "ko", "ko"}));
    EXPECT_EQ(catalog.rows.value("ko").nativeName, QStringLiteral("한국어"));
    // A row with nothing but a tag gets defaults: the tag stands in for the native name, the
    // plural rule is "none", and there is neither a base nor a UI fallback.
    EXPECT_EQ(catalog.rows.value("ja"), (L::LanguageRow{"ja", "ja", "none", std::nullopt, std::nullopt}));
    // A plural member of the wrong type, here the number 7, is treated like a missing one and does
    // not drop the row.
    EXPECT_EQ(catalog.rows.value("id").plural, QStringLiteral("none"));
    EXPECT_EQ(catalog.rows.value("ms").base, QStringLiteral("id"));

    // zh.json, EN.json, ms.txt, the damaged vi.json and es.json with trailing text are skipped.
    QStringList tags = catalog.packTags();
    // Sorted first, so the comparison does not depend on the order in which the packs were found.
    tags.sort();
    EXPECT_EQ(tags, QStringList({"en", "id", "ja", "ko", "pt-BR", "zh-CN", "zh-TW"}));
    EXPECT_EQ(catalog.pack("ko").value("greet"), QStringLiteral("안녕"));
    // Locales overrides Shared key by key; members that are not strings are no texts.
    const L::Texts english = catalog.pack("en");
    EXPECT_EQ(english.value("shared.key"), QStringLiteral("locale wins"));
    EXPECT_EQ(english.value("save"), QStringLiteral("Save"));
    EXPECT_FALSE(english.contains("nested"));
    EXPECT_FALSE(english.contains("number"));
}

// Follows one tag through three views of the same chain: the tags, the packs that exist for them,
// and the tag that is finally used. In these cases the resolved tag is the first one in the chain
// that has a pack. For "ms" the tags are ms, id, en; ms has no pack, so the packs are id, en and
// the result is "id".
TEST(LCatalog, ChainsFollowBaseThenUiFallbackAndEndWithEnglish)
{
    const L::Catalog catalog = fixtureCatalog();
    struct Case {
        QString tag;
        QStringList chain;
        QStringList packs;
        QString resolved;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"zh-TW", {"zh-TW", "zh-CN", "en"}, {"zh-TW", "zh-CN", "en"}, "zh-TW"},
             {"ms", {"ms", "id", "en"}, {"id", "en"}, "id"}, // base wins over uiFallback
             {"a", {"a", "b", "en"}, {"en"}, "en"},          // a cycle stops; nothing to resolve to
             {"en", {"en"}, {"en"}, "en"},
             {"vi", {"vi", "en"}, {"en"}, "en"}, // no row, damaged pack
             {"qps", {"qps", "en"}, {"en"}, "en"},
         }) {
        SCOPED_TRACE(c.tag.toStdString());
        EXPECT_EQ(catalog.chainTags(c.tag), c.chain);
        QStringList packs;
        // A tag without a usable pack stays in the chain of tags but is left out here, which is
        // why the two expected lists differ for "ms", "a" and "vi".
        for (const L::Pack& pack : catalog.chainPacks(c.tag))
            packs << pack.tag;
        EXPECT_EQ(packs, c.packs);
        EXPECT_EQ(catalog.resolveTag(c.tag), c.resolved);
    }
}

// Loading must fail at once when the language list or the English pack is unusable, since the
// lookups of other languages end in English.
TEST(LCatalog, PackagingFaultsAreReported)
{
    const QByteArray english = R"({"error.unknown": "Something failed"})";
    struct Case {
        const char* name;
        std::function<void(Bundle&)> fill;
    };
    // Each case breaks one thing and keeps the rest valid where it can, so the exception comes
    // from the fault that is named. The lambdas hold "english" by reference and must run while it
    // is in scope.
    const Case cases[] = {
        {"no languages list", [&](Bundle& b) { b.locale("en.json", english); }},
        {"languages list is no JSON", [&](Bundle& b) { b.shared("languages.json", "{").locale("en.json", english); }},
        {"no languages array",
         [&](Bundle& b) { b.shared("languages.json", R"({"languages": {}})").locale("en.json", english); }},
        {"missing English pack", [&](Bundle& b) { b.shared("languages.json", languagesList); }},
        {"damaged English pack",
         [&](Bundle& b) { b.shared("languages.json", languagesList).locale("en.json", R"({"error.unknown": )"); }},
        {"English pack is no object",
         [&](Bundle& b) { b.shared("languages.json", languagesList).locale("en.json", R"(["error.unknown"])"); }},
        {"English pack without error.unknown",
         [&](Bundle& b) { b.shared("languages.json", languagesList).locale("en.json", R"({"save": "Save"})"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each round, so that a file written by one case cannot repair the next.
        Bundle bundle;
        c.fill(bundle);
        // The exception has to come from the load itself and not from a later lookup, even though
        // other packs are read on demand.
        EXPECT_THROW(bundle.load(), L::BundleError);
    }
    // A damaged pack of another language is only skipped.
    Bundle bundle;
    // There is no en.json in Shared here, so this also shows that the Locales file alone can
    // supply the English pack.
    bundle.shared("languages.json", languagesList).locale("en.json", english).locale("ja.json", "{");
    EXPECT_NO_THROW(bundle.load());
}

// Walks through the lookup order with the current language, with a caller's fallback and with a
// language given for one call.
TEST(LEngine, LooksUpAlongTheChainAndFallsBackToTheKeyOrTheCallersText)
{
    NotificationCenter center;
    L::Engine engine(fixtureCatalog(), center);
    EXPECT_EQ(engine.language(), QStringLiteral("en"));
    EXPECT_EQ(engine.text("save"), QStringLiteral("Save"));

    // The tag is normalized before the chain is built: zh_Hant_HK becomes zh-TW, whose chain is
    // zh-TW, zh-CN, en. The next three lookups are answered by these three packs in turn.
    ASSERT_EQ(engine.setLanguage(QStringLiteral("zh_Hant_HK")), QStringLiteral("zh-TW"));
    EXPECT_EQ(engine.text("greet", {{"name", "Ann"}}), QStringLiteral("繁 Ann"));
    EXPECT_EQ(engine.text("only.cn"), QStringLiteral("简体"));
    EXPECT_EQ(engine.text("only.en"), QStringLiteral("English only"));
    EXPECT_EQ(engine.text("x.y"), QStringLiteral("x.y"));
    // The caller's fallback is returned as it stands. Its placeholder is not filled even though
    // "name" is among the arguments.
    EXPECT_EQ(engine.textWithFallback("x.y", {{"name", "Ann"}}, "Fallback {name}"), QStringLiteral("Fallback {name}"));
    EXPECT_TRUE(engine.hasText("only.cn"));
    // The key exists in the id pack, but id is not in the chain of zh-TW, so it does not count as
    // present.
    EXPECT_FALSE(engine.hasText("x.id"));

    // An empty text counts as missing and falls through to the next language.
    ASSERT_EQ(engine.setLanguage(QStringLiteral("ja-JP")), QStringLiteral("ja"));
    EXPECT_EQ(engine.text("empty.ja"), QStringLiteral("from English"));
    EXPECT_TRUE(engine.hasText("empty.ja"));
    // A given language uses its own chain and leaves the current one alone.
    EXPECT_EQ(engine.textInLanguage("greet", {{"name", "Ann"}}, "zh-Hant"), QStringLiteral("繁 Ann"));
    // "ms" has no pack of its own, so its base "id" answers.
    EXPECT_EQ(engine.textInLanguage("x.id", {}, "ms"), QStringLiteral("id text"));
    // "fr" is not a supported tag, so English is used. With no arguments the placeholder stays
    // visible.
    EXPECT_EQ(engine.textInLanguage("greet", {}, "fr"), QStringLiteral("Hi {name}"));
    EXPECT_EQ(engine.language(), QStringLiteral("ja"));

    EXPECT_EQ(engine.nativeName("ko"), QStringLiteral("한국어"));
    // The row for "ja" has no native name, so the tag is shown, as it is for "xx", which has no
    // row.
    EXPECT_EQ(engine.nativeName("ja"), QStringLiteral("ja"));
    EXPECT_EQ(engine.nativeName("xx"), QStringLiteral("xx"));
    // The name comes from the text "lang.name.ja". The ja pack lacks that key, so the English text
    // is found although the current language is Japanese. Without such a text the tag itself is
    // returned.
    EXPECT_EQ(engine.languageName("ja"), QStringLiteral("Japanese"));
    EXPECT_EQ(engine.languageName("xx"), QStringLiteral("xx"));
    // This is the file order without the rows that have no pack, which removes ms, a and b. The
    // repeated "ko" stays repeated.
    EXPECT_EQ(engine.availableLanguages(), QStringList({"en", "pt-BR", "zh-TW", "zh-CN", "ja", "id", "ko", "ko"}));
}

// The count is an argument passed as text. It is read as a number, and each pack in the chain then
// picks the key with _one or _other by its own language's rule. The bare key is used when there is
// no number or when the form is missing.
TEST(LEngine, ChoosesPluralFormsByTheRuleOfEachPack)
{
    NotificationCenter center;
    L::Engine engine(fixtureCatalog(), center);
    struct Case {
        QString language;
        std::optional<QString> count;
        QString expected;
    };
    const std::optional<QString> none;
    // The pt rule drops the fraction and ignores the sign: 1.5 becomes 1 and takes the one form,
    // and so do 0 and -1, while 1e1 is 10 and takes the other form. The English rule compares the
    // value itself, so 1.0 and 1e0 are one but 1.5 is other. Spaces around the number, including
    // the no-break space, are ignored.
    for (const Case& c : std::initializer_list<Case>{
             {"en", "1", "one"},
             {"en", "0", "other"},
             {"en", "2", "other"},
             {"en", "1.0", "one"},
             {"en", "1e0", "one"},
             {"en", " 1\u00A0", "one"},
             {"en", "1.5", "other"},
             {"en", "many", "bare"}, // no count: only the key itself, never _other
             {"en", none, "bare"},
             {"pt-BR", "0", "um"},
             {"pt-BR", "1", "um"},
             {"pt-BR", "1.5", "um"},
             {"pt-BR", "-1", "um"},
             {"pt-BR", "2", "outros"},
             {"pt-BR", "1e1", "outros"},
             {"ja", "1", "ja other"}, // no plural rule: always the other form
             {"id", "1", "one"},      // id has no text, English applies its own rule
             {"id", "3", "other"},
         }) {
        SCOPED_TRACE((c.language + " " + c.count.value_or("<none>")).toStdString());
        // The engine is shared by all cases, so the language is set again in each round.
        engine.setLanguage(c.language);
        // An argument that is always present shows that arguments without a "count" do not trigger
        // the plural lookup.
        L::Args args{{"unused", "x"}};
        if (c.count)
            args.insert("count", *c.count);
        EXPECT_EQ(engine.text("n", args), c.expected);
    }
    engine.setLanguage(QStringLiteral("en"));
    // There is neither a k_one nor a k_other, so a valid count falls back to the bare key.
    EXPECT_EQ(engine.text("k", {{"count", "1"}}), QStringLiteral("k only"));
    EXPECT_EQ(engine.text("count.text", {{"count", "3"}}), QStringLiteral("3 files"));
    // -1.9 loses its fraction and becomes -1, whose size is 1, so the form is one. 2.0 is the
    // first positive value that gives other.
    EXPECT_EQ(L::pluralForm("pt", -1.9), L::PluralForm::one);
    EXPECT_EQ(L::pluralForm("pt", 2.0), L::PluralForm::other);
    EXPECT_EQ(L::pluralForm("none", 1.0), L::PluralForm::other);
}

// A placeholder is a name directly between braces, made of letters of any script, combining marks,
// digits or underscores. Spaces, a hyphen, an emoji or an empty name make it plain text, as does a
// missing closing brace.
TEST(L, FillsNamedPlaceholdersAndLeavesEverythingElseLiteral)
{
    struct Case {
        QString text;
        L::Args args;
        QString expected;
    };
    const L::Args ann{{"name", "Ann"}};
    // For "{{name}}" the first brace cannot start a name, so it stays literal. The inner "{name}"
    // is filled and the last brace stays, giving "{Ann}". A name without an argument keeps its
    // braces.
    for (const Case& c : std::initializer_list<Case>{
             {"Hi {name}", ann, "Hi Ann"},
             {"Hi {name}", {}, "Hi {name}"},
             {"Hi {name}", {{"other", "x"}}, "Hi {name}"},
             {"Hi { name }", ann, "Hi { name }"},
             {"Hi {}", ann, "Hi {}"},
             {"Hi {na-me}", {{"na-me", "x"}}, "Hi {na-me}"},
             {"{{name}}", ann, "{Ann}"},
             {"{name", ann, "{name"},
             {"{name}{name}!", ann, "AnnAnn!"},
             {"{名前} {a_1} {e\u0301}", {{"名前", "A"}, {"a_1", "B"}, {"e\u0301", "C"}}, "A B C"},
             {"{😀}", {{"😀", "x"}}, "{😀}"},
             {"Hi {name}", {{"name", "{other}"}, {"other", "x"}}, "Hi {other}"}, // values are not parsed again
         }) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(L::fillPlaceholders(L::parseTemplate(c.text), c.args), c.expected);
    }
    // Text and placeholder parts alternate, and the list starts and ends with a text part even
    // when that part is empty, as in "{b}".
    EXPECT_EQ(L::parseTemplate("a{b}c"),
              (QList<L::Part>{L::Part::text("a"), L::Part::placeholder("b"), L::Part::text("c")}));
    EXPECT_EQ(L::parseTemplate("{b}"),
              (QList<L::Part>{L::Part::text(""), L::Part::placeholder("b"), L::Part::text("")}));
}

// The pseudo locale wraps a text in wide brackets, accents letters and adds dots to imitate longer
// translations.
TEST(L, PseudoLocaleMarksEveryTextAndKeepsPlaceholders)
{
    // The number of dots is 0.4 times the literal length, rounded up, and at least one. "Save" has
    // 4 characters, so 1.6 becomes 2. In "Hello, {name}!" the placeholder is not counted, which
    // leaves 8 characters, and 3.2 becomes 4.
    EXPECT_EQ(L::pseudoLocalize("Save"), QStringLiteral("［Šávé··］"));
    EXPECT_EQ(L::pseudoLocalize("Hello, {name}!"), QStringLiteral("［Héllö, {name}!····］"));
    EXPECT_EQ(L::pseudoLocalize(""), QStringLiteral("［·］"));
    EXPECT_EQ(L::pseudoLocalize("GIANTS"), QStringLiteral("［ĜÎÁÑŢŠ···］"));
    EXPECT_EQ(L::pseudoLocalize("abcde"), QStringLiteral("［ábçdé··］")); // 0.4 × 5 is exactly 2

    NotificationCenter center;
    L::Engine engine(fixtureCatalog(), center);
    EXPECT_EQ(engine.setLanguage(QStringLiteral("qps")), QStringLiteral("en")); // not allowed yet
    engine.setAllowPseudo(true);
    ASSERT_EQ(engine.setLanguage(QStringLiteral("qps")), QStringLiteral("qps"));
    EXPECT_EQ(engine.text("save"), QStringLiteral("［Šávé··］"));
    // The text is padded before the placeholder is filled: "Hi " has 3 characters, which gives 2
    // dots whatever the length of the name. The name itself is not accented.
    EXPECT_EQ(engine.text("greet", {{"name", "Ann"}}), QStringLiteral("［Hî Ann··］"));
    // A missing key and a caller's fallback come back unmarked, so in the pseudo locale they stand
    // out from texts that come from a pack.
    EXPECT_EQ(engine.text("x.y"), QStringLiteral("x.y"));
    EXPECT_EQ(engine.textWithFallback("x.y", {}, "Plain"), QStringLiteral("Plain"));
    // Asking for "qps" as the language of a single call gives plain English, even while the pseudo
    // locale is allowed and current.
    EXPECT_EQ(engine.textInLanguage("save", {}, "qps"), QStringLiteral("Save"));
    EXPECT_TRUE(engine.hasText("save"));
}

// Records both channels in one list, so the test also fixes their order: subscribers of the event
// source hear of the switch before the observers of the notification center.
TEST(LEngine, AnnouncesARealSwitchOnceThroughTheEventSourceAndTheNotification)
{
    NotificationCenter center;
    L::Engine engine(fixtureCatalog(), center);
    QStringList events;
    engine.changes().subscribe([&](const QString& tag) {
        // Handlers run after the lock is released and may use the engine.
        events << "changed " + tag + " " + engine.text("greet", {{"name", "A"}});
    });
    // The posting queue runs the observer inside the call that posts, so the events are complete
    // when setLanguage returns.
    center.addObserver(L::languageDidChange, NotificationCenter::Queue::posting, [&](const Notification& n) {
        events << "posted " + n.userInfo.value("language").toString() + " " + QString::number(n.userInfo.size());
    });

    EXPECT_EQ(engine.setLanguage(QStringLiteral("ja")), QStringLiteral("ja"));
    // "ja_JP" normalizes to the language already in use, so nothing is announced.
    EXPECT_EQ(engine.setLanguage(QStringLiteral("ja_JP")), QStringLiteral("ja"));
    EXPECT_EQ(events, QStringList({"changed ja こんにちは A", "posted ja 1"}));

    events.clear();
    // An unsupported tag is still a real switch when it leads from Japanese back to English. The
    // announced tag is the resolved one, so "ms" is reported as "id".
    EXPECT_EQ(engine.setLanguage(QStringLiteral("fr")), QStringLiteral("en"));
    EXPECT_EQ(engine.setLanguage(QStringLiteral("ms")), QStringLiteral("id"));
    EXPECT_EQ(events, QStringList({"changed en Hi A", "posted en 1", "changed id Hi A", "posted id 1"}));
}

TEST(LEngine, FollowsTheSystemForAutoAndEmptyTags)
{
    NotificationCenter center;
    L::Engine engine(fixtureCatalog(), center);
    struct Case {
        QStringList preferred;
        std::optional<QString> tag;
        QString system;
        QString expected;
    };
    // In the third case ms-MY normalizes to ms and resolves to id through its base. In the fifth,
    // vi is supported but its pack is damaged, so the result is English and the search does not go
    // on to ja. "Auto" is not a supported tag, so it gives English although the system language is
    // ja.
    for (const Case& c : std::initializer_list<Case>{
             {{"fr-FR", "ja-JP"}, QStringLiteral("auto"), "ja", "ja"},
             {{"zh-Hant-TW"}, QString(), "zh-TW", "zh-TW"},
             {{"ms-MY"}, std::nullopt, "id", "id"},
             {{"fr", "de"}, QStringLiteral("auto"), "en", "en"},
             // The first supported entry counts, whether or not it has a pack.
             {{"vi-VN", "ja"}, QStringLiteral("auto"), "en", "en"},
             // Only "auto" itself follows the system; other spellings are tags.
             {{"ja"}, QStringLiteral("Auto"), "ja", "en"},
         }) {
        SCOPED_TRACE(c.preferred.join(",").toStdString());
        // Destroyed at the end of each round, so the list of one case does not reach the next.
        PreferredLanguages preferred(c.preferred);
        EXPECT_EQ(engine.systemLanguage(), c.system);
        EXPECT_EQ(engine.setLanguage(c.tag), c.expected);
        EXPECT_EQ(engine.language(), c.expected);
    }
}

// The code is looked up as "error." plus the code. If that finds no text, the caller's fallback is
// used when it is not empty, and "error.unknown" comes last.
TEST(LEngine, ErrorTextsPreferTheCodeThenTheFallbackThenTheGenericText)
{
    NotificationCenter center;
    L::Engine engine(fixtureCatalog(), center);
    const std::optional<QString> none;
    EXPECT_EQ(engine.errorText(QStringLiteral("FOLLOWUP_LIMIT"), {}, QStringLiteral("Server says no")),
              QStringLiteral("Server says no"));
    EXPECT_EQ(engine.errorText(QStringLiteral("FOLLOWUP_LIMIT"), {}, QString()), QStringLiteral("Something failed"));
    EXPECT_EQ(engine.errorText(none, {}, QStringLiteral("Server says no")), QStringLiteral("Server says no"));
    EXPECT_EQ(engine.errorText(QString(), {}, none), QStringLiteral("Something failed"));
    EXPECT_EQ(engine.errorText(QStringLiteral("LIMIT"), {{"max", "3"}}, none), QStringLiteral("At most 3 a day"));
}

// Values become text without a needless fraction: 3.0 gives "3". A number beyond the 64-bit
// integer range, such as 9.3e18 against a maximum near 9.22e18, is written with an exponent.
// Booleans, nulls and arrays are dropped, so their placeholders would stay unfilled.
TEST(L, ErrorArgumentsKeepNumbersAndStringsOnly)
{
    const JSONObject members{{"n", 3.0},     {"x", 1.5},      {"s", "a"},  {"b", true},
                             {"z", nullptr}, {"big", 1e20},   {"neg", -2}, {"list", JSONArray{JSONValue(1)}},
                             {"tiny", 1e-5}, {"huge", 9.3e18}};
    const L::Args args = L::textArgs(members);
    EXPECT_EQ(args, (L::Args{{"n", "3"},
                             {"x", "1.5"},
                             {"s", "a"},
                             {"big", "1e+20"},
                             {"neg", "-2"},
                             {"tiny", "1e-05"},
                             {"huge", "9.3e+18"}}));
}

// ---- The process-wide L over the application's own resources ----

TEST(LResources, ShipTheTenLanguagesAndAnEnglishPack)
{
    const L::Catalog& catalog = L::shared().catalog();
    // The shipped list must have the same tags in the same order as the supported tags. A language
    // added to one of them has to be added to the other.
    EXPECT_EQ(catalog.order, LanguageTags::supported());
    for (const QString& tag : catalog.order) {
        SCOPED_TRACE(tag.toStdString());
        EXPECT_EQ(LanguageTags::normalize(tag), tag);
        // A name that is missing falls back to the tag, and a text that is missing falls back to
        // its key, so an inequality proves that a real entry exists.
        EXPECT_NE(L::nativeName(tag), tag);
        EXPECT_NE(L::text("lang.name." + tag, {}, L::InLanguage{"en"}), "lang.name." + tag);
    }
    EXPECT_TRUE(L::availableLanguages().contains("en"));
    EXPECT_NE(L::errorText(std::nullopt), QStringLiteral("error.unknown"));
    EXPECT_NE(L::text("app.needLogin"), QStringLiteral("app.needLogin"));
}

TEST(LResources, ASwitchIsPostedOnTheDefaultCentreAndQueuedForTheMainQueue)
{
    QStringList events;
    const EventSubscription subscription =
        L::changes().subscribe([&](const QString& tag) { events << "changed " + tag; });
    // This observer is served from the main queue, so its event appears when the event loop runs
    // and not during the switch.
    const auto observer = NotificationCenter::defaultCenter().addObserver(
        L::languageDidChange, NotificationCenter::Queue::main,
        [&](const Notification& n) { events << "posted " + n.userInfo.value("language").toString(); });

    // The language is process-wide state, so it is remembered here and restored at the end for the
    // tests that follow.
    const QString before = L::language();
    L::setAllowPseudo(true);
    ASSERT_EQ(L::setLanguage(L::pseudoTag), L::pseudoTag);
    EXPECT_EQ(events, QStringList({"changed qps"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, QStringList({"changed qps", "posted qps"}));
    EXPECT_TRUE(L::text("error.unknown").startsWith(QStringLiteral("［")));

    L::setLanguage(before);
    L::setAllowPseudo(false);
    // Switching back queues one more notification. It is delivered here, while the observer and
    // the local list it appends to still exist.
    QCoreApplication::processEvents();
    NotificationCenter::defaultCenter().removeObserver(observer);
    L::changes().unsubscribe(subscription);
    EXPECT_EQ(L::language(), before);
}

// A key passed to L as a literal but missing from the English pack would show the raw key to the user.
TEST(LResources, EveryLiteralKeyInTheSourcesIsInTheEnglishPack)
{
    const QDir root(QStringLiteral(VANTROP_SOURCE_DIR));
    ASSERT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("core/foundation/L.h")))) << root.path().toStdString();

    // Matches L:: or L. before text, hasText or lookup, and captures a string literal that comes
    // first in the call, with or without a QString wrapper or an encoding prefix. The word
    // boundary keeps out names that merely end in L. A key passed in a variable is not seen.
    static const QRegularExpression call(QStringLiteral(
        R"re(\bL(?:::|\.)(?:text|hasText|lookup)\s*\(\s*(?:QStringLiteral\s*\(\s*|QString(?:::fromUtf8|::fromLatin1)?\s*\(\s*)?u?8?"((?:[^"\\\n]|\\.)*)")re"));
    const L::Texts english = L::shared().catalog().pack(L::englishTag);

    int keys = 0;
    QStringList missing;
    // The tests are not among these folders, so keys invented for them are not reported.
    for (const char* folder : {"core", "capture", "app", "platform"}) {
        QDirIterator files(root.filePath(QString::fromLatin1(folder)), {"*.h", "*.cpp", "*.qml", "*.js"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString source = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& match : call.globalMatch(source)) {
                const QString key = match.captured(1);
                ++keys;
                // An empty text counts as missing, just as it does in the engine. The _other form
                // is accepted because a text with a count may have plural forms and no bare key.
                if (english.value(key).isEmpty() && english.value(key + "_other").isEmpty())
                    missing << root.relativeFilePath(path) + ": " + key;
            }
        }
    }
    // With no match the list of missing keys would be empty and the test would pass without having
    // checked anything.
    EXPECT_GT(keys, 0) << "no literal key found; the pattern no longer matches the calls";
    EXPECT_TRUE(missing.isEmpty()) << "keys missing from resources/Locales/en.json:\n"
                                   << missing.join('\n').toStdString();
}
