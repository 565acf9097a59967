// scripts/check-layers.sh on a scratch copy of the tree: the copy as committed passes, and each planted file that
// crosses the layer order or shows text as markup is refused with its own path named. (The planted kit imports are
// split literals, so this file itself passes the check.)
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Outcome of one run of the script. The default of -1 is neither a pass (0) nor a refusal (1), so
// a run that never took place fails the tests of both kinds.
struct CheckRun {
    int exitCode = -1;
    QString output;
};

// The tree is copied once and shared by the tests of this suite, so each one has to leave the copy
// as it found it: a planted file is removed and a changed one is written back.
class CheckLayersTest : public ::testing::Test {
protected:
    // Runs once, before the first test. A failed ASSERT ends the setup there, so nothing is copied
    // into a folder that could not be made.
    static void SetUpTestSuite()
    {
        copy = new QTemporaryDir;
        ASSERT_TRUE(copy->isValid());
        QStringList arguments{QStringLiteral("-r")};
        // The source root and the folder name join into one path, and cp puts each folder under
        // the copy by its own name. The paths in the tables below can therefore be written from
        // the tree's root. A further top-level folder that the script comes to read has to be
        // added to this list.
        for (const char* folder :
             {"core", "capture", "platform", "app", "tests", "bench", "fuzz", "scripts", "resources"})
            arguments.append(QStringLiteral(VANTROP_SOURCE_DIR "/") + QLatin1String(folder));
        // cp takes its last argument as the destination, so the copy's path goes after the
        // folders.
        arguments.append(copy->path());
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), arguments), 0);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder and the copied tree from the disk.
        delete copy;
        copy = nullptr;
    }

    // Runs the copy's own script, not the one in the source tree, and returns its exit code with
    // what it printed. The script is handed to bash as an argument, so its execute permission
    // doesn't matter.
    static CheckRun check()
    {
        QProcess process;
        // Errors and ordinary output arrive as one text, so the tests find a refused path on
        // whichever channel it was printed.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("bash"), {copy->filePath(QStringLiteral("scripts/check-layers.sh"))});
        process.waitForFinished(60000);
        return {process.exitCode(), QString::fromUtf8(process.readAll())};
    }

    // Runs the check with one file planted in the copy, and takes the file out again.
    static CheckRun checkWith(const char* relativePath, const char* content)
    {
        // The path counts from the copy's root and must not name a file of the tree: opening for
        // writing empties an existing file, and the remove below would then take it out of the
        // copy for the tests that follow.
        const QString path = copy->filePath(QLatin1String(relativePath));
        // Makes a folder that isn't there yet, such as app/planted, and changes nothing for one
        // that is. The folder stays behind after its file is gone, so later checks run with an
        // empty app/planted in the copy.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Without the file there is nothing to judge: the empty result has exit code -1, which no
        // test here accepts.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        // Closing writes out what QFile still buffers; the script is another process and could
        // otherwise find the file short or empty.
        file.close();
        const CheckRun run = check();
        // Removed before the return, so the next case is judged without it.
        QFile::remove(path);
        return run;
    }

    // Static because the setup and teardown of a suite run without a test object. gtest makes a
    // new object for each test, and they all reach the same copy through this pointer.
    static inline QTemporaryDir* copy = nullptr;
};

// A case of the tables below: what it shows, the file's path from the root of the tree, and its
// full text. For a refused file the path is also what the script's output must contain.
struct Planted {
    const char* name;
    const char* path;
    const char* content;
};

// The ground for the other tests: they change this copy and expect 0 or 1, which says something
// about the change only if the copy passes without it.
TEST_F(CheckLayersTest, TheTreeAsItIsPasses)
{
    const CheckRun run = check();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// Each file is planted alone, so a refusal can be traced to it. The test asks for exit code 1
// rather than any failure, since bash ends with 127 when it can't find a script or command, and
// for the file's path, so refusing some other file doesn't count.
TEST_F(CheckLayersTest, PlantedCrossingsAreRefused)
{
    // The application's folders form an order that includes and QML imports follow downwards:
    // bubble may use ask, ask may use cards, cards may use write, and write may use ui. Many cases
    // here go the other way or sideways; AllowedIncludesPass holds the permitted direction. Some
    // texts are easy for a simple search to miss: an outer Text without a format holds a child
    // that has one, a lambda stands a line below its co_await, and a library cycle is closed by
    // two calls, one of them with a generator expression.
    for (const Planted& c : std::initializer_list<Planted>{
             {"a GUI header reached through a platform header", "core/foundation/Planted.cpp",
              "#include \"platform/x11/ScreenCapture.h\"\n"},
             {"a GUI header reached through a platform header, in capture", "capture/Planted.h",
              "#pragma once\n#include \"platform/ocr/TextRecognizer.h\"\n"},
             {"an xcb header reached through a platform header", "capture/Planted.cpp",
              "#include \"platform/x11/XcbXkb.h\"\n"},
             {"capture including an X11 implementation", "capture/ocr/Planted2.h",
              "#pragma once\n#include \"platform/x11/X11Clipboard.h\"\n"},
             {"capture including an interface kept with the X11 code", "capture/Planted2.cpp",
              "#include \"platform/x11/Keyboard.h\"\n"},
             {"core including an X11 header", "core/library/Planted.cpp", "#include \"platform/x11/KeyCodes.h\"\n"},
             {"a whole GUI module", "core/api/Planted.cpp", "#include <QtGui>\n"},
             {"a lower-case GUI header", "core/language/Planted.cpp", "#include <qimage.h>\n"},
             {"QFont", "capture/ocr/Planted.cpp", "#include <QFont>\n"},
             {"a prefixed GUI header", "core/writing/Planted.cpp", "#include <QtGui/QImage>\n"},
             {"Multimedia", "core/library/Planted.cpp", "#include <QMediaPlayer>\n"},
             {"a relative path", "core/foundation/Planted2.cpp", "#include \"../api/ApiClient.h\"\n"},
             {"a relative path in the application", "app/ui/Planted.cpp", "#include \"../desktop/PasteBack.h\"\n"},
             {"xcb in the application", "app/desktop/Planted.cpp", "#include <xcb/xcb.h>\n"},
             {"xcb in a test outside tests/support", "tests/platform/x11/Planted.cpp", "#include <xcb/xtest.h>\n"},
             {"a system library in a platform header", "platform/spell/Planted.h",
              "#pragma once\n#include <hunspell/hunspell.hxx>\n"},
             {"an internal platform header outside its folder", "platform/ocr/Planted.cpp",
              "#include \"platform/x11/X11EventRouter.h\"\n"},
             {"an internal core header outside its folder", "core/writing/Planted2.cpp",
              "#include \"core/library/LibraryWire.h\"\n"},
             {"platform reaching up", "platform/x11/Planted.cpp", "#include \"core/foundation/Log.h\"\n"},
             {"core reaching up", "core/foundation/Planted3.cpp", "#include \"capture/SelectionCopy.h\"\n"},
             {"a lower core layer reaching a higher one", "core/api/Planted2.cpp",
              "#include \"core/writing/WriteService.h\"\n"},
             {"the application reaching tests", "app/desktop/Planted2.cpp", "#include \"support/FakeClipboard.h\"\n"},
             {"one view folder including another", "app/bubble/Planted.cpp", "#include \"app/signin/LoginModel.h\"\n"},
             {"the web panel includes the notes", "app/panel/Planted.cpp",
              "#include \"app/notes/GrammarNotesModel.h\"\n"},
             {"the notes include ask", "app/notes/Planted.cpp", "#include \"app/ask/AskFeed.h\"\n"},
             {"a view folder including the shell", "app/cards/Planted.cpp", "#include \"app/shell/AppDelegate.h\"\n"},
             {"ask includes bubble", "app/ask/Planted.cpp", "#include \"app/bubble/CaptureViewModel.h\"\n"},
             {"ask includes the shell", "app/ask/Planted2.cpp", "#include \"app/shell/AppDelegate.h\"\n"},
             {"cards includes ask", "app/cards/Planted3.cpp", "#include \"app/ask/AskFeed.h\"\n"},
             {"write includes ask", "app/write/Planted3.cpp", "#include \"app/ask/AskEntry.h\"\n"},
             {"ask importing a view's module", "app/ask/Planted.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Bubble\nItem {}\n"},
             {"cards importing ask's module", "app/cards/Planted2.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Ask\nItem {}\n"},
             {"the kit including a view", "app/ui/Planted2.cpp", "#include \"app/signin/LoginModel.h\"\n"},
             {"the kit including the web panel", "app/ui/Planted5.cpp", "#include \"app/panel/PanelView.h\"\n"},
             {"cards includes bubble", "app/cards/Planted2.cpp", "#include \"app/bubble/CaptureViewModel.h\"\n"},
             {"the kit including the desktop capture", "app/ui/Planted7.cpp", "#include \"app/desktop/PasteBack.h\"\n"},
             {"the desktop capture including the kit", "app/desktop/Planted3.cpp", "#include \"app/ui/Palette.h\"\n"},
             {"a QML type defined again in another folder", "app/cards/SentenceStar.qml", "import QtQuick\nItem {}\n"},
             {"a kit colour under another name", "app/write/PlantedPalette.qml",
              "pragma Singleton\nimport QtQuick\nimport Vantrop.Ui as Ui\nQtObject {\n    readonly property color "
              "card: Ui.Palette.window // the page\n}\n"},
             {"a folder's spacing as a bare number", "app/cards/PlantedMetrics.qml",
              "pragma Singleton\nimport QtQuick\nQtObject {\n    readonly property int rowGap: 8\n}\n"},
             {"a folder's type size as a bare number", "app/write/PlantedMetrics.qml",
              "pragma Singleton\nimport QtQuick\nQtObject {\n    readonly property int labelText: 12 // small\n}\n"},
             {"a folder's radius as a bare number", "app/ask/PlantedMetrics.qml",
              "pragma Singleton\nimport QtQuick\nQtObject {\n    readonly property real cardRadius: 12\n}\n"},
             {"a folder of the application without its README", "app/planted/Planted.cpp", "int planted = 0;\n"},
             {"the kit including cards", "app/ui/Planted3.cpp", "#include \"app/cards/ExpressModel.h\"\n"},
             {"write includes cards", "app/write/Planted.cpp", "#include \"app/cards/GrammarModel.h\"\n"},
             {"ui includes write", "app/ui/Planted4.cpp", "#include \"app/write/WriteResultModel.h\"\n"},
             {"write includes a view", "app/write/Planted2.cpp", "#include \"app/bubble/CaptureViewModel.h\"\n"},
             {"write importing the cards' module", "app/write/Planted.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Cards\nItem {}\n"},
             {"the kit importing write's module", "app/ui/Planted3.qml", "import Vantrop.Write\nItem {}\n"},
             {"cards importing a view's module", "app/cards/Planted.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Bubble\nItem {}\n"},
             {"the kit imported without its namespace", "app/ui/Planted.qml",
              "import QtQuick\nimport Vantrop"
              ".Ui\nItem {}\n"},
             {"a view importing another view's module", "app/bubble/Planted.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Signin\nItem {}\n"},
             {"a view importing the shell's module", "app/settings/Planted.qml", "import Vantrop.Shell\nItem {}\n"},
             {"the kit importing a view's module", "app/ui/Planted2.qml", "import Vantrop.Cards\nItem {}\n"},
             {"a lambda made inside a co_await operand", "core/foundation/Planted4.cpp",
              "QCoro::Task<> f(int x)\n{\n    co_await later(\n        [x] { return x; });\n}\n"},
             {"a QtConcurrent::run future inside a co_await operand", "platform/ocr/Planted2.cpp",
              "QCoro::Task<int> f() { co_return co_await QtConcurrent::run(&pool, work); }\n"},
             {"a text whose format is left to the default", "app/bubble/Planted2.qml",
              "import QtQuick\nItem {\n    Text {\n        text: \"a\"\n        Text { textFormat: Text.PlainText }\n  "
              "  }\n}\n"},
             {"a label set to styled text", "app/cards/Planted4.qml",
              "import QtQuick.Controls\nLabel { textFormat: Text.StyledText }\n"},
             {"a text edit set to rich text", "app/write/Planted4.qml",
              "import QtQuick\nTextEdit {\n    readOnly: true\n    textFormat: TextEdit.RichText\n}\n"},
             {"a text area set to the automatic format", "app/signin/Planted.qml",
              "import QtQuick.Templates as T\nT.TextArea { textFormat: TextEdit.AutoText }\n"},
             {"a derived text set to markdown", "app/notes/Planted.qml",
              "import QtQuick\nNoteText { textFormat: Text.MarkdownText }\n"},
             {"a text component left to the default", "app/settings/Planted2.qml",
              "import QtQuick\nItem {\n    component Small: Text { font.pixelSize: 9 }\n}\n"},
             {"a format chosen by a condition", "app/ui/Planted6.qml",
              "import QtQuick\nText { textFormat: rich ? Text.RichText : Text.PlainText }\n"},
             {"a format set by a script", "app/ask/Planted3.qml",
              "import QtQuick\nText {\n    id: t\n    textFormat: Text.PlainText\n    onTextChanged: t.textFormat = "
              "Text.StyledText\n}\n"},
             {"a reason on another line", "app/writebox/Planted.qml",
              "import QtQuick\nText {\n    // markup: ours\n    textFormat: Text.StyledText\n}\n"},
             {"the web panel's page writing markup", "resources/panel/planted.js",
              "export function draw(el, text) { el.innerHTML = `<b>${text}</b>`; }\n"},
             {"the web panel's page parsing markup", "resources/panel/planted2.js",
              "// Parses.\nconst doc = new DOMParser().parseFromString(text, \"text/html\");\n"},
             {"a library linking one that links it back", "app/ui/planted.cmake",
              "target_link_libraries(VantropUi PUBLIC VantropBubble)\n"},
             {"a library linking the whole application", "app/desktop/planted.cmake",
              "target_link_libraries(VantropDesktop\n    PRIVATE VantropCore\n    PUBLIC VantropApp)\n"},
             {"a library linking the plugin of a module above it", "app/write/Planted.cmake",
              "# Planted.\ntarget_link_libraries(VantropWrite INTERFACE VantropCardsplugin)\n"},
             {"a new library in a cycle of its own", "app/notes/planted.cmake",
              "add_library(PlantedA STATIC)\nadd_library(PlantedB STATIC)\ntarget_link_libraries(PlantedA PUBLIC "
              "PlantedB)\ntarget_link_libraries(PlantedB PRIVATE $<BUILD_INTERFACE:PlantedA>)\n"},
             {"a QML snippet in a test", "tests/app/ui/Planted.cpp",
              "const char* qml = \"import Vantrop"
              ".Ui\\nVanButton {}\";\n"},
         }) {
        SCOPED_TRACE(c.name);
        const CheckRun run = checkWith(c.path, c.content);
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        // Looks for the path followed by a colon, as in "app/ask/Planted.cpp:", so a message that
        // mentions the path in passing does not count.
        EXPECT_TRUE(run.output.contains(QLatin1String(c.path) + u':')) << run.output.toStdString();
    }
    EXPECT_EQ(check().exitCode, 0); // every planted file is gone again
}

// The scale is Scale.h's: the kit's metrics read it from there, and a folder's bare number is judged by it.
TEST_F(CheckLayersTest, TheScaleIsReadFromItsHeader)
{
    // The refused file can differ from the changed one: a changed Scale.h is answered with the
    // name of a file that no longer agrees with it.
    struct Case {
        const char* name;
        const char* path; // a file of the tree, changed for the run and put back after it
        const char* from;
        const char* to;
        const char* planted; // planted beside the change when set
        const char* refused; // the file the check names
    };
    // Scale.h is the reference. With its radius at 8, Metrics.qml, still at 6, is the file named.
    // With its unit at 5, a rowGap of 5 falls on the scale as one unit and is refused as a bare
    // number. That last case also leaves Metrics.qml at 4, but the test looks for the planted
    // file's name.
    for (const Case& c : std::initializer_list<Case>{
             {"the kit's unit apart from the header's", "app/ui/Metrics.qml", "unit: 4", "unit: 5", nullptr,
              "app/ui/Metrics.qml"},
             {"the kit's font size read from elsewhere", "app/ui/Metrics.qml", "fontSize: 13",
              "fontSize: Ui.Theme.fontSize", nullptr, "app/ui/Metrics.qml"},
             {"the header's radius apart from the kit's", "app/ui/Scale.h", "radius = 6;", "radius = 8;", nullptr,
              "app/ui/Metrics.qml"},
             {"a folder's spacing on a scale of another unit", "app/ui/Scale.h", "unit = 4;", "unit = 5;",
              "pragma Singleton\nimport QtQuick\nQtObject {\n    readonly property int rowGap: 5\n}\n",
              "app/cards/PlantedMetrics.qml"},
         }) {
        SCOPED_TRACE(c.name);
        // This is the copy's file, not the source tree's. It is closed after each write so that
        // the text is on disk before the script runs.
        QFile file(copy->filePath(QLatin1String(c.path)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        file.close();
        QByteArray changed = original;
        // If the tree's text were reworded, replace would change nothing and the case would judge
        // the tree as it is; this stops the test instead. The strings in the table have to be kept
        // in step with Metrics.qml and Scale.h.
        ASSERT_TRUE(changed.contains(c.from));
        changed.replace(c.from, c.to);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(changed);
        file.close();
        // checkWith adds the folder's file for this run and removes it again; without one, the
        // changed file is judged alone.
        const CheckRun run = c.planted ? checkWith("app/cards/PlantedMetrics.qml", c.planted) : check();
        // The original goes back before the result is judged, so the next case and the other tests
        // read the tree's own text. It is written from the bytes read above, not by replacing
        // backwards, which could also touch places that held the new text before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(original);
        file.close();
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(c.refused) + u':')) << run.output.toStdString();
    }
    // The same folder's number passes on the kit's own unit.
    const CheckRun run =
        checkWith("app/cards/PlantedMetrics.qml",
                  "pragma Singleton\nimport QtQuick\nQtObject {\n    readonly property int rowGap: 5\n}\n");
    // With the unit back at 4, 5 is no multiple of it and may stand as a bare number. The same
    // text was refused under a unit of 5, so the two runs together show that the scale comes from
    // the header.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// The counterpart of PlantedCrossingsAreRefused: a rule that refuses too much could pass that test
// but fails here.
TEST_F(CheckLayersTest, AllowedIncludesPass)
{
    // Several files hold forbidden words where they break no rule: innerHTML in a comment, a
    // lambda's text inside a string, Text { } in a string and in a comment. In the metrics file,
    // rowGap as Ui.Metrics.unit * 2 comes to 8 with the unit at 4 and passes, where the bare 8 is
    // refused above; lineGap may be a bare 3, which is no multiple of 4. An xcb include passes in
    // platform/x11 and tests/support, yet is refused in tests/platform/x11.
    for (const Planted& c : std::initializer_list<Planted>{
             {"a view using the kit, the desktop layer and core", "app/bubble/Allowed.cpp",
              "#include \"app/ui/Palette.h\"\n#include \"app/desktop/PasteBack.h\"\n#include "
              "\"core/foundation/Log.h\"\n"},
             {"a view importing its own module and the kit", "app/bubble/Allowed.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Bubble\nItem {}\n"},
             {"a view using the cards", "app/bubble/Allowed2.cpp", "#include \"app/cards/ExpressModel.h\"\n"},
             {"a view importing the cards' module", "app/bubble/Allowed2.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Cards as Cards\nItem {}\n"},
             {"the cards importing their own module and the kit", "app/cards/Allowed.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Cards\nItem {}\n"},
             {"the cards using write", "app/cards/Allowed.cpp", "#include \"app/write/WriteResultModel.h\"\n"},
             {"the cards importing write's module", "app/cards/Allowed2.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Write as Write\nItem {}\n"},
             {"write using the kit and core", "app/write/Allowed.cpp",
              "#include \"app/ui/Palette.h\"\n#include \"core/writing/WordDiff.h\"\n"},
             {"a view importing write's module", "app/bubble/Allowed3.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Write as Write\nItem {}\n"},
             {"a view using ask", "app/bubble/Allowed3.cpp", "#include \"app/ask/AskFeed.h\"\n"},
             {"a view importing ask's module", "app/bubble/Allowed4.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Ask as Ask\nItem {}\n"},
             {"ask using cards, write and the kit", "app/ask/Allowed.cpp",
              "#include \"app/cards/ExpressModel.h\"\n#include \"app/write/WriteResultModel.h\"\n"
              "#include \"app/ui/Palette.h\"\n"},
             {"ask importing cards' and write's modules", "app/ask/Allowed.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nimport Vantrop.Cards as Cards\nimport Vantrop.Write\nItem "
              "{}\n"},
             {"xcb in a platform source", "platform/x11/Allowed.cpp", "#include <xcb/xcb.h>\n"},
             {"an internal header in its own folder", "platform/x11/Allowed2.cpp",
              "#include \"platform/x11/XcbXkb.h\"\n"},
             {"xcb in the tests' support", "tests/support/Allowed.cpp", "#include <xcb/xtest.h>\n"},
             {"a future made apart from its co_await", "platform/ocr/Allowed.cpp",
              "QFuture<int> running = QtConcurrent::run(&pool, [x] { return x; });\n"
              "const int v = co_await running; // not co_await QtConcurrent::run([x] {})\n"
              "co_await send(\"[x] { }\", list[0]);\n"},
             {"plain texts, the kit's label and text fields", "app/bubble/Allowed5.qml",
              "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Templates as T\nimport Vantrop.Ui as Ui\n"
              "Column {\n    Text { textFormat: Text.PlainText }\n    Label {\n        textFormat: Label.PlainText\n"
              "        Text { textFormat: Text.PlainText }\n    }\n    TextEdit { textFormat: TextEdit.PlainText }\n"
              "    T.TextArea.flickable: T.TextArea { textFormat: TextEdit.PlainText }\n    Ui.PlainLabel { text: "
              "\"a\" }\n"
              "    T.TextField { text: \"<b>\" }\n    NoteText { text: \"Text { }\" } // Text { }\n}\n"},
             {"our own markup whose line says why", "app/cards/Allowed3.qml",
              "import QtQuick\nText {\n    textFormat: Text.StyledText // markup: ours, around escaped runs\n}\n"},
             {"the web panel's page writing text", "resources/panel/allowed.js",
              "// Never innerHTML: text only.\nexport function draw(el, text) { el.textContent = text; }\n"},
             {"a library linking those below it", "app/writebox/allowed.cmake",
              "target_link_libraries(VantropWritebox PRIVATE VantropDesktop VantropUi Qt6::Gui ${CMAKE_DL_LIBS})\n"},
             {"capture using the clipboard's interface", "capture/Allowed.cpp",
              "#include \"platform/clipboard/Clipboard.h\"\n"},
             {"a component's colour defaulting to the kit's", "app/cards/AllowedButton.qml",
              "import QtQuick\nimport Vantrop.Ui as Ui\nItem {\n    property color color: "
              "Ui.Palette.textSecondary\n}\n"},
             {"a folder's sizes off the scale and in the kit's units", "app/cards/AllowedMetrics.qml",
              "pragma Singleton\nimport QtQuick\nimport Vantrop.Ui as Ui\nQtObject {\n    readonly property int "
              "rowGap: "
              "Ui.Metrics.unit * 2\n    readonly property int lineGap: 3\n    readonly property int chipHeight: 18\n"
              "    readonly property int chipRadius: 4\n}\n"},
             {"core's own Qt headers", "core/foundation/Allowed.cpp", "#include <QString>\n#include <QtCore/QHash>\n"},
         }) {
        SCOPED_TRACE(c.name);
        const CheckRun run = checkWith(c.path, c.content);
        // The script's output is shown on failure, since the exit code alone doesn't tell what was
        // refused.
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
}

} // namespace
