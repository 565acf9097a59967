// scripts/check-texts.py: the tree as committed passes with the key families the code builds at run time (taken
// from the code's own tables), and each planted fault in a small fixture tree fails it with the fault named.
#include "app/ask/AskCaptions.h"
#include "app/settings/ExplanationModel.h"
#include "capture/ShortcutName.h"
#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"
#include "core/foundation/SpeechVoices.h"
#include "core/language/AskSwitch.h"
#include "core/language/TermTypes.h"
#include "core/writing/SentenceGroups.h"
#include "core/writing/WriteScene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

namespace vantrop {
namespace {

// runCheck fills this from one run of the script. Both output streams end up in one string, so a
// test can look for a message without knowing which stream carried it.
struct CheckRun {
    int exitCode = -1;
    QString output;
};

// VANTROP_SOURCE_DIR has to expand to a string literal, because the path is formed by joining
// adjacent literals at compile time.
const QString script = QStringLiteral(VANTROP_SOURCE_DIR "/scripts/check-texts.py");

// Starts the script with its own path put before the given arguments, blocks until it ends, and
// hands back its exit code with everything it printed.
CheckRun runCheck(const QStringList& arguments)
{
    QProcess process;
    // Has to be set before start, so that what the script writes to standard error is returned by
    // readAll as well.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("python3"), QStringList{script} + arguments);
    // Needs no running event loop, and collects the output while it waits. The limit is 60000 ms,
    // one minute.
    process.waitForFinished(60000);
    // Decoded as UTF-8 because some expected reports hold Japanese, such as the placeholder 名前.
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// True only when the file opened and every byte was accepted. The QFile closes on return, so the
// content is on disk before the script is started.
bool writeFile(const QString& path, const QByteArray& content)
{
    // The fixture paths are nested and start from an empty folder, so "resources/Locales/en.json"
    // first needs "resources/Locales". mkpath also succeeds when the folder is already there.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The keys the code builds from its own tables, which no literal of the code spells out.
QStringList familyKeys()
{
    QStringList keys;
    // Walking the table rather than a written list means that a switch added to it is checked
    // without a change here.
    for (const auto& [option, raw] : RawValues<AskSwitch>::table)
        keys.append(AskCaptions::switchKey(option));
    for (const auto& [scene, raw] : RawValues<WriteScene>::table)
        keys.append(QStringLiteral("scene.") + rawValue(scene));
    for (const QString& voice : SpeechVoices::choices())
        keys.append(QStringLiteral("settings.voice.") + voice);
    for (const QString& dimension : ExplanationModel::dimensionKeys())
        keys.append(QStringLiteral("dim.") + dimension);
    // These keys come whole, so no prefix is put before them.
    for (const QString& key : ShortcutName::allKeys())
        keys.append(key);
    // The input languages: the first two letters of each interface language, Cyrillic's guess and the rest.
    for (const QString& tag : L::availableLanguages())
        keys.append(QStringLiteral("lang.input.") + tag.left(2).toLower());
    // Added by hand, since the loop above yields only languages the interface offers. A tag such
    // as "en" gives "lang.input.en" there, and two tags with the same first two letters give the
    // same key twice, which stays in the list.
    keys << QStringLiteral("lang.input.ru") << QStringLiteral("lang.input.other");
    // The code is a constant here and not a literal compared with e.code(), so its key is put
    // together in this list.
    keys.append(QStringLiteral("error.") + SentenceSaveResult::sentenceTooLong);
    return keys;
}

// The keys the web panel builds: the kinds of entries and the explanation dimensions.
QStringList panelFamilyKeys()
{
    // Kept apart from familyKeys because the panel has its own language tables, which the script
    // is told about through --panel-keys.
    QStringList keys;
    for (const QString& kind : {TermTypes::word, TermTypes::phrase, TermTypes::sentence})
        keys.append(QStringLiteral("kind.") + kind);
    // The dimension keys stand in both lists, so each needs a text in the panel's tables as well
    // as in the locale files.
    for (const QString& dimension : ExplanationModel::dimensionKeys())
        keys.append(QStringLiteral("dim.") + dimension);
    return keys;
}

// Runs the script on the real source tree. The two key lists go to a scratch folder, so the tree
// being checked gets no extra files.
TEST(CheckTextsTest, TheTreeAsItIsPassesWithTheCodesKeyFamilies)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString keys = scratch.filePath(QStringLiteral("keys.txt"));
    const QString panelKeys = scratch.filePath(QStringLiteral("panel-keys.txt"));
    // One key a line, with no line break after the last.
    ASSERT_TRUE(writeFile(keys, familyKeys().join(u'\n').toUtf8()));
    ASSERT_TRUE(writeFile(panelKeys, panelFamilyKeys().join(u'\n').toUtf8()));

    const CheckRun run = runCheck({QStringLiteral(VANTROP_SOURCE_DIR), QStringLiteral("--keys"), keys,
                                   QStringLiteral("--panel-keys"), panelKeys});
    // The script's report is attached to the failure, so the test log shows which key or pack is
    // at fault.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// A small project tree: two languages, a view, a C++ file and the web panel, all consistent.
QMap<QString, QByteArray> fixtureTree()
{
    // Paths are relative to the root of a temporary tree. Some entries must not raise a report:
    // "view.commented" stands in a comment and "view.logged" in a log call, and neither is in
    // en.json. "NETWORK" is matched by error.NETWORK, and "view.count" by its _one and _other
    // forms. Japanese has the plural rule "none" but still carries both forms, as a case below
    // expects a failure when one is gone.
    return {
        {"resources/Shared/languages.json",
         R"({"languages": [{"tag": "ja", "plural": "none"}, {"tag": "en", "plural": "one-other"}]})"},
        {"resources/Locales/en.json", R"({
  "error.unknown": "Something went wrong.",
  "error.NETWORK": "You are offline.",
  "lang.name.en": "English",
  "lang.name.ja": "Japanese",
  "view.title": "Hello, {name}",
  "view.count_one": "{count} word",
  "view.count_other": "{count} words"
})"},
        {"resources/Locales/ja.json", R"({
  "error.unknown": "問題が発生しました。",
  "error.NETWORK": "オフラインです。",
  "lang.name.en": "英語",
  "lang.name.ja": "日本語",
  "view.title": "こんにちは、{name}",
  "view.count_one": "{count} 語",
  "view.count_other": "{count} 語"
})"},
        {"resources/panel/locales/en.js",
         "export default {\n    \"save\": \"Save\",\n    \"source\": \"From {host}\"\n};\n"},
        {"resources/panel/locales/ja.js",
         "export default {\n    \"save\": \"保存\",\n    \"source\": \"{host} から\"\n};\n"},
        {"resources/panel/view.js", "const a = t(\"save\");\nconst b = t(\"source\", { host });\n"},
        {"app/view/View.qml",
         "Text {\n    text: Ui.L.text(\"view.title\", {name: n}) + Ui.L.text(\"view.count\", {count: 2})\n}\n"},
        {"core/thing/Thing.cpp", "// \"view.commented\" is only mentioned here.\n"
                                 "void f()\n{\n    Log::info(QStringLiteral(\"view.logged\"), QString());\n"
                                 "    if (e.code() == QLatin1String(\"NETWORK\"))\n        g();\n}\n"},
    };
}

// The cases fill this by position, so a field added or moved here changes the meaning of every
// entry in the list.
struct Case {
    const char* name;
    // A replacement is the whole file and not a patch. That is why the changed ja.json texts
    // repeat the other keys: leaving them out would plant further faults.
    QMap<QString, QByteArray> changes; // files replaced or added (an empty content removes the file)
    // When empty, the script is run without --keys at all, not with an empty file.
    QStringList keys;                  // the --keys family list
    bool passes;
    // Each is looked for as a part of the output, so further lines in the report do not fail the
    // case.
    QStringList named; // texts the report must hold
};

TEST(CheckTextsTest, PlantedFaultsFailWithTheirList)
{
    // The first entry is the control: if the untouched fixture failed, the other cases would prove
    // nothing about their own fault. Two entries are opposites: zh.json is a pack whose tag the
    // languages list lacks, while the emptied ja.json leaves a listed language without its pack.
    const std::initializer_list<Case> cases{
        {"the consistent tree", {}, {}, true, {}},
        {"a key a view names is not in English",
         {{"app/view/Other.qml", "Text { text: Ui.L.text(\"view.subtitle\") }\n"}},
         {},
         false,
         {"en.json: missing view.subtitle (named at app/view/Other.qml:1)"}},
        {"a key of a namespace English lacks, in an L call",
         {{"core/thing/More.cpp", "QString g() { return L::text(QStringLiteral(\"fresh.key\")); }\n"}},
         {},
         false,
         {"en.json: missing fresh.key"}},
        {"a server error code without its text",
         {{"core/thing/Codes.cpp", "bool h(const ApiError& e) { return e.code() == QLatin1String(\"NEW_CODE\"); }\n"}},
         {},
         false,
         {"en.json: missing error.NEW_CODE"}},
        {"a key of a family built at run time", {}, {"view.family.a", "view.title"}, false, {"missing view.family.a"}},
        {"a pack lacks a key",
         {{"resources/Locales/ja.json", R"({"error.unknown": "x", "error.NETWORK": "x", "lang.name.en": "x",
             "lang.name.ja": "x", "view.title": "{name}", "view.count_other": "{count}"})"}},
         {},
         false,
         {"resources/Locales/ja.json: missing view.count_one"}},
        {"a pack renames a placeholder",
         {{"resources/Locales/ja.json", R"({"error.unknown": "x", "error.NETWORK": "x", "lang.name.en": "x",
             "lang.name.ja": "x", "view.title": "こんにちは、{名前}", "view.count_one": "{count}",
             "view.count_other": "{count}"})"}},
         {},
         false,
         {"ja.json: view.title: placeholders ['名前'], English has ['name']"}},
        {"a pack has a key English lacks",
         {{"resources/Locales/ja.json", R"({"error.unknown": "x", "error.NETWORK": "x", "lang.name.en": "x",
             "lang.name.ja": "x", "view.title": "{name}", "view.count_one": "{count}",
             "view.count_other": "{count}", "view.old": "古い"})"}},
         {},
         false,
         {"ja.json: view.old: not an English key"}},
        {"a pack leaves a text empty",
         {{"resources/Locales/ja.json", R"({"error.unknown": "", "error.NETWORK": "x", "lang.name.en": "x",
             "lang.name.ja": "x", "view.title": "{name}", "view.count_one": "{count}",
             "view.count_other": "{count}"})"}},
         {},
         false,
         {"ja.json: error.unknown: empty"}},
        {"a pack named by no language tag", {{"resources/Locales/zh.json", "{}"}}, {}, false, {"zh.json: not named"}},
        {"a pack that is not valid JSON",
         {{"resources/Locales/ja.json", "{\"error.unknown\": \"x\",}"}},
         {},
         false,
         {"ja.json: not valid JSON"}},
        {"a panel pack drops a placeholder",
         {{"resources/panel/locales/ja.js",
           "export default {\n    \"save\": \"保存\",\n    \"source\": \"から\"\n};\n"}},
         {},
         false,
         {"panel/locales/ja.js: source: placeholders [], English has ['host']"}},
        {"a panel pack not in the module form",
         {{"resources/panel/locales/ja.js", "const ja = {\"save\": \"保存\", \"source\": \"{host}\"};\n"}},
         {},
         false,
         {"ja.js: not of the form"}},
        {"a panel pack is missing", {{"resources/panel/locales/ja.js", ""}}, {}, false, {"ja.js: missing"}},
        {"a language of the list has no pack",
         {{"resources/Locales/ja.json", ""}},
         {},
         false,
         {"resources/Locales/ja.json: missing (the languages list offers ja)"}},
        {"a panel pack is still the empty table",
         {{"resources/panel/locales/ja.js", "export default {\n};\n"}},
         {},
         false,
         {"panel/locales/ja.js: missing save"}},
        {"a key the panel names is not in its English table",
         {{"resources/panel/main.js", "show(t(\"retry\"));\n"}},
         {},
         false,
         {"panel/locales/en.js: missing retry (named at resources/panel/main.js:1)"}},
    };
    for (const Case& c : cases) {
        // Puts the case name into each failure message below, as the cases share the same lines of
        // code.
        SCOPED_TRACE(c.name);
        // Made anew for each case and deleted at the end of the round, so no case sees the files
        // of another.
        QTemporaryDir tree;
        ASSERT_TRUE(tree.isValid());
        QMap<QString, QByteArray> files = fixtureTree();
        // Lays the changes over the fixture: a known path is replaced, a new one is added.
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it)
            files[it.key()] = it.value();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // A file with empty content is never created, which is how a case removes one. For
            // ja.js, "" gives a missing file, while "export default {\n};\n" is written and tests
            // a table without keys.
            if (!it.value().isEmpty()) {
                ASSERT_TRUE(writeFile(tree.filePath(it.key()), it.value()));
            }
        }
        QStringList arguments{tree.path()};
        if (!c.keys.isEmpty()) {
            // Lies in the root of the fixture tree, beside app, core and resources.
            const QString keys = tree.filePath(QStringLiteral("keys.txt"));
            ASSERT_TRUE(writeFile(keys, c.keys.join(u'\n').toUtf8()));
            arguments << QStringLiteral("--keys") << keys;
        }
        const CheckRun run = runCheck(arguments);
        // A failing case must end with exactly 1, so any other code, even a nonzero one, fails the
        // test.
        EXPECT_EQ(run.exitCode, c.passes ? 0 : 1) << run.output.toStdString();
        for (const QString& text : c.named)
            EXPECT_TRUE(run.output.contains(text)) << text.toStdString() << " not in:\n" << run.output.toStdString();
    }
}

} // namespace
} // namespace vantrop
