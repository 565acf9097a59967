#include "platform/ocr/TextRecognizer.h"

#include "capture/ocr/OcrLayout.h"
#include "capture/ocr/RecognizedLines.h"
#include "support/LogCapture.h"
#include "support/OcrScreens.h"
#include "support/OcrTestLines.h"
#include "support/RenderedText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

using namespace Qt::StringLiterals;
using platform::Recognition;
using platform::RecognitionStatus;

const QString paragraphText = u"The quick brown fox jumps over the lazy dog while five wizards quietly pack boxes "
                              u"of liquor jugs for the evening market in town."_s;
const QString secondText = u"Every morning the baker opens his small shop near the river and sells warm bread "
                           u"to the people walking by."_s;

// One recogniser for the whole test program: its engines take a while to start.
// Eight workers on every machine: an image is cut into as many bands as the recogniser has workers, and the
// engine's boxes depend a little on where a band starts, so a machine with fewer cores would see other boxes.
platform::TextRecognizer& recognizer()
{
    static const std::unique_ptr<platform::TextRecognizer> shared = [] {
        platform::TesseractOptions options;
        options.threads = 8;
        return platform::makeTesseractRecognizer(options);
    }();
    return *shared;
}

Recognition wait(QFuture<Recognition> future)
{
    future.waitForFinished();
    return future.result();
}

// The words in the reading order of the capture's layout.
std::vector<OcrWordPtr> readingOrder(const Recognition& recognition)
{
    const OcrLines lines = OcrLayout::splitLines(recognizedLines(recognition));
    return OcrLayout::readingOrderWords(OcrLayout::columnParagraphs(lines));
}

// Saves the image with the recognised boxes drawn over it into the build folder's snapshots/ for a look.
void saveSnapshot(const QString& name, QImage image, const std::vector<OcrWordPtr>& words)
{
    QPainter painter(&image);
    painter.setPen(QColor(230, 40, 40));
    for (const OcrWordPtr& w : words) {
        painter.drawRect(QRectF(w->box().x, w->box().y, w->box().width, w->box().height));
    }
    painter.end();
    const QString folder = QCoreApplication::applicationDirPath() + u"/snapshots"_s;
    QDir().mkpath(folder);
    image.save(folder + u"/ocr-"_s + name + u".png"_s);
}

QString withoutEndPunctuation(QString text)
{
    while (!text.isEmpty() && text.back().isPunct()) {
        text.chop(1);
    }
    return text;
}

// Every rendered word comes back, in order, with a box inside the word's rectangle and the same text; with a
// `misreadShare`, that share of the words may differ, and punctuation at a word's end is not compared. Boxes are within
// `tolerance` pixels across, and within 40 % of the line's height up and down (the engine's word boxes now and then
// take in a descender of the line above or below).
void expectWords(const std::vector<test::RenderedWord>& rendered, const std::vector<OcrWordPtr>& found,
                 double tolerance = 3, double misreadShare = 0)
{
    ASSERT_EQ(found.size(), rendered.size());
    QStringList misread;
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        SCOPED_TRACE(rendered[i].text.toStdString());
        if (misreadShare == 0) {
            EXPECT_EQ(found[i]->text(), rendered[i].text);
        } else if (withoutEndPunctuation(found[i]->text()) != withoutEndPunctuation(rendered[i].text)) {
            misread << found[i]->text() + u" for "_s + rendered[i].text;
        }
        const double vertical = std::max(tolerance, 0.4 * rendered[i].rect.height());
        const QRectF allowed = QRectF(rendered[i].rect).adjusted(-tolerance, -vertical, tolerance, vertical);
        const Box& b = found[i]->box();
        EXPECT_TRUE(allowed.contains(QRectF(b.x, b.y, b.width, b.height)))
            << b.description().toStdString() << " outside " << allowed.x() << "," << allowed.y() << " "
            << allowed.width() << "x" << allowed.height();
    }
    EXPECT_LE(double(misread.size()), misreadShare * double(rendered.size())) << misread.join(u", "_s).toStdString();
}

TEST(TesseractRecognizer, ParagraphInTwoFontsOnLightAndDark)
{
    struct Case {
        const char* name;
        QFont font;
        QColor ink;
        QColor ground;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"sans-light", test::font(u"DejaVu Sans"_s, 18), QColor(20, 20, 20), QColor(255, 255, 255)},
             {"serif-light", test::font(u"Liberation Serif"_s, 26), QColor(0, 0, 0), QColor(250, 248, 240)},
             {"sans-dark", test::font(u"DejaVu Sans"_s, 18), QColor(232, 232, 232), QColor(30, 30, 30)},
             {"serif-dark", test::font(u"Liberation Serif"_s, 26), QColor(255, 255, 255), QColor(20, 24, 33)},
         }) {
        SCOPED_TRACE(c.name);
        test::TextCanvas canvas({900, 400}, c.ground);
        canvas.paragraph(paragraphText, c.font, c.ink, {30, 30, 700, 340});
        const Recognition recognition = wait(recognizer().recognizeText(canvas.image));
        ASSERT_EQ(recognition.status, RecognitionStatus::ok);
        const std::vector<OcrWordPtr> words = readingOrder(recognition);
        saveSnapshot(QString::fromLatin1(c.name), canvas.image, words);
        expectWords(canvas.words, words);
    }
}

TEST(TesseractRecognizer, TwoColumnsReadLeftThenRight)
{
    test::TextCanvas canvas({1000, 420}, Qt::white);
    const QFont font = test::font(u"DejaVu Sans"_s, 17);
    canvas.paragraph(paragraphText, font, Qt::black, {30, 30, 420, 380});
    canvas.paragraph(secondText, font, Qt::black, {530, 30, 420, 380});
    const Recognition recognition = wait(recognizer().recognizeText(canvas.image));
    const std::vector<OcrWordPtr> words = readingOrder(recognition);
    saveSnapshot(u"two-columns"_s, canvas.image, words);
    expectWords(canvas.words, words);
}

TEST(TesseractRecognizer, FullScreenInParallelBands)
{
    // A 1920x1080 screen: a heading and three columns of paragraphs, recognised in bands at once by several callers.
    test::TextCanvas canvas({1920, 1080}, Qt::white);
    const QFont font = test::font(u"DejaVu Sans"_s, 16);
    for (int column = 0; column < 3; ++column) {
        int y = 40;
        for (int p = 0; p < 3; ++p) {
            y = canvas.paragraph(p % 2 ? secondText : paragraphText, font, Qt::black,
                                 {40 + column * 630, y, 560, 1000}) +
                20;
        }
    }
    std::vector<QFuture<Recognition>> futures;
    for (int i = 0; i < 3; ++i) {
        futures.push_back(recognizer().recognizeText(canvas.image));
    }
    std::vector<std::vector<OcrWordPtr>> results;
    for (QFuture<Recognition>& f : futures) {
        results.push_back(readingOrder(wait(f)));
    }
    saveSnapshot(u"screen"_s, canvas.image, results.front());
    expectWords(canvas.words, results.front(), 3, 0.02); // small print on a full screen: slips allowed
    for (const auto& other : results) {
        ASSERT_EQ(other.size(), results.front().size());
        for (std::size_t i = 0; i < other.size(); ++i) {
            EXPECT_EQ(other[i]->text(), results.front()[i]->text());
            EXPECT_EQ(other[i]->box(), results.front()[i]->box());
        }
    }
}

TEST(TesseractRecognizer, PanelsWhoseLinesDoNotLineUpReadOnceEach)
{
    // A side panel and a main pane behind a full-height border, their lines at different heights: no row is empty
    // across the screen, so bands overlap at their cuts. Every word comes back once, in its place.
    test::TextCanvas canvas({1600, 900}, Qt::white);
    {
        QPainter painter(&canvas.image);
        painter.fillRect(QRect(0, 0, 420, 900), QColor(240, 241, 244));
        painter.setPen(QColor(190, 190, 195));
        painter.drawLine(420, 0, 420, 900);
    }
    int left = 20;
    int right = 30;
    for (int p = 0; left < 800; ++p) {
        left = canvas.paragraph(p % 2 ? secondText : paragraphText, test::font(u"DejaVu Sans"_s, 15), Qt::black,
                                {20, left, 360, 880 - left}) +
               9;
    }
    for (int p = 0; right < 780; ++p) {
        right = canvas.paragraph(p % 2 ? paragraphText : secondText, test::font(u"DejaVu Sans"_s, 19), Qt::black,
                                 {480, right, 1080, 880 - right}) +
                17;
    }
    const std::vector<platform::BandCut> cuts =
        platform::bandCuts(canvas.image.convertToFormat(QImage::Format_Grayscale8), 8);
    ASSERT_TRUE(std::any_of(cuts.begin(), cuts.end(), [](const auto& cut) { return cut.overlap > 0; }));
    platform::TesseractOptions options;
    options.threads = 8;
    const auto banded = platform::makeTesseractRecognizer(options);
    const std::vector<OcrWordPtr> words = readingOrder(wait(banded->recognizeText(canvas.image)));
    saveSnapshot(u"panels"_s, canvas.image, words);
    expectWords(canvas.words, words, 3, 0.02);
}

TEST(TesseractRecognizer, LineNumbersStayWithTheirCodeLines)
{
    // A dark editor beside a file tree: a gutter of line numbers a short gap from code lines, some of them a lone
    // brace. Cut into bands and column ranges, the code loses the file tree beside it; the numbers and braces still
    // come back where they are.
    test::TextCanvas canvas({1400, 900}, QColor(30, 30, 30));
    {
        QPainter painter(&canvas.image);
        painter.fillRect(QRect(0, 0, 300, 900), QColor(37, 37, 38));
        painter.setPen(QColor(60, 60, 60));
        painter.drawLine(300, 0, 300, 900);
    }
    const QStringList files = {u"main.cpp"_s, u"parser.cpp"_s, u"parser.h"_s, u"README.md"_s};
    for (int i = 0; i < files.size(); ++i) {
        canvas.paragraph(files[i], test::font(u"DejaVu Sans"_s, 14), QColor(204, 204, 204), {20, 48 + i * 26, 270, 24});
    }
    const QStringList code = {u"int parse(const char* text)"_s, u"{"_s, u"return finish(tokens);"_s, u"}"_s};
    std::vector<test::RenderedWord> expected;
    for (int i = 0, y = 48; y < 860; ++i, y += 22) {
        const std::size_t before = canvas.words.size();
        canvas.paragraph(QString::number(i + 1), test::font(u"DejaVu Sans Mono"_s, 14), QColor(133, 133, 133),
                         {320, y, 40, 22});
        const QString text = code[i % code.size()];
        canvas.paragraph(text, test::font(u"DejaVu Sans Mono"_s, 15), QColor(212, 212, 212),
                         {380 + (i % 4 == 2 ? 36 : 0), y, 900, 22});
        if (text.size() == 1) {
            expected.insert(expected.end(), canvas.words.begin() + qsizetype(before), canvas.words.end());
        }
    }
    const std::vector<platform::BandCut> cuts =
        platform::bandCuts(canvas.image.convertToFormat(QImage::Format_Grayscale8), 4);
    ASSERT_FALSE(cuts.empty());
    platform::TesseractOptions options;
    options.threads = 4;
    const auto banded = platform::makeTesseractRecognizer(options);
    const Recognition recognition = wait(banded->recognizeText(canvas.image));
    std::vector<OcrWordPtr> words = readingOrder(recognition);
    saveSnapshot(u"gutter"_s, canvas.image, words);
    QStringList missed;
    for (const test::RenderedWord& r : expected) {
        const QRectF allowed = QRectF(r.rect).adjusted(-3, -6, 3, 6);
        const bool found = std::any_of(words.begin(), words.end(), [&](const OcrWordPtr& w) {
            return w->text() == r.text &&
                   allowed.contains(QPointF(w->box().x + w->box().width / 2, w->box().y + w->box().height / 2));
        });
        if (!found) {
            missed << u"%1 at %2,%3"_s.arg(r.text).arg(r.rect.x()).arg(r.rect.y());
        }
    }
    // Read by the engine's own layout, over half of them were lost; an eighth may slip.
    EXPECT_LE(std::size_t(missed.size()) * 8, expected.size()) << missed.join(u", "_s).toStdString();
}

TEST(TesseractRecognizer, EnginesStartNoThreadsOfTheirOwn)
{
    // Tesseract may start OpenMP threads under each engine; ours run on their workers alone, whatever the
    // environment says.
    const auto threads = [] { return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    test::TextCanvas canvas({1200, 400}, Qt::white);
    canvas.paragraph(paragraphText + u" "_s + secondText, test::font(u"DejaVu Sans"_s, 17), Qt::black,
                     {30, 30, 1140, 340});
    const qsizetype before = threads();
    platform::TesseractOptions options;
    options.threads = 2;
    const auto recognizer = platform::makeTesseractRecognizer(options);
    const Recognition recognition = wait(recognizer->recognizeText(canvas.image));
    EXPECT_FALSE(recognition.lines.empty());
    EXPECT_LE(threads() - before, 2); // the two workers
}

TEST(TesseractRecognizer, RegionBoxesInCapturePixels)
{
    struct Case {
        const char* name;
        QSize capture;
        QFont font;
        QRect area;
        QString text;
    };
    for (const Case& c : std::initializer_list<Case>{
             // Small text in a small crop: enlarged twice before recognition.
             {"small crop",
              {1920, 1080},
              test::font(u"DejaVu Sans"_s, 11),
              {700, 500, 290, 90},
              u"Small print in a corner of the screen, read twice as large."_s},
             // Large text in a small crop: read as it is.
             {"large text",
              {1920, 1080},
              test::font(u"DejaVu Sans"_s, 40),
              {300, 400, 1100, 130},
              u"Large words on the slide are read as they stand."_s},
             // One long line: the crop is wider than 4096 pixels and reduced.
             {"long crop",
              {6000, 300},
              test::font(u"Liberation Serif"_s, 60),
              {40, 80, 5900, 150},
              u"A very long banner line of large words that runs far beyond what any single screen shows today."_s},
         }) {
        SCOPED_TRACE(c.name);
        test::TextCanvas canvas(c.capture, Qt::white);
        canvas.paragraph(c.text, c.font, Qt::black, c.area);
        const Recognition recognition = wait(recognizer().recognizeRegion(canvas.image, QRectF(c.area)));
        const std::vector<OcrWordPtr> words = readingOrder(recognition);
        expectWords(canvas.words, words, 4);
    }
}

// An 800x200 region of screens of many kinds, read line by line: every word drawn wholly inside it is read right
// (the same text, end punctuation aside, with its box's centre on the word), a selected row's bar across a file list
// included.
TEST(TesseractRecognizer, RegionReadsEveryWordDrawnInside)
{
    const QRect area{670, 300, 800, 200};
    for (const QString& name : {u"mail"_s, u"editor"_s, u"web"_s, u"terminal"_s, u"settings"_s, u"chat"_s, u"sheet"_s,
                                u"pdf"_s, u"dense"_s, u"code"_s, u"news"_s, u"slide"_s, u"dialog"_s}) {
        SCOPED_TRACE(name.toStdString());
        const test::Screen screen = test::screenNamed(name);
        const Recognition recognition = wait(recognizer().recognizeRegion(screen.image, QRectF(area)));
        ASSERT_EQ(recognition.status, RecognitionStatus::ok);
        const std::vector<OcrWordPtr> words = readingOrder(recognition);
        QStringList missed;
        std::size_t inside = 0;
        for (const test::RenderedWord& r : screen.words) {
            if (!area.contains(r.rect)) {
                continue;
            }
            ++inside;
            const QRectF allowed = QRectF(r.rect).adjusted(-3, -3, 3, 3);
            if (std::none_of(words.begin(), words.end(), [&](const OcrWordPtr& w) {
                    return withoutEndPunctuation(w->text()) == withoutEndPunctuation(r.text) &&
                           allowed.contains(QPointF(w->box().x + w->box().width / 2, w->box().y + w->box().height / 2));
                })) {
                missed << r.text;
            }
        }
        EXPECT_GT(inside, 0U);
        EXPECT_TRUE(missed.isEmpty()) << "missed " << missed.size() << " of " << inside << ": "
                                      << missed.join(u' ').toStdString();
    }
}

// A region across a side panel and a main pane whose lines do not line up: no row is empty across the crop, and each
// pane is parted at its own lines. Every word drawn inside is read once, right and in its place.
TEST(TesseractRecognizer, RegionAcrossPanesWhoseLinesDoNotLineUp)
{
    test::TextCanvas canvas({1200, 500}, Qt::white);
    {
        QPainter painter(&canvas.image);
        painter.fillRect(QRect(0, 0, 420, 500), QColor(240, 241, 244));
        painter.setPen(QColor(190, 190, 195));
        painter.drawLine(420, 0, 420, 500);
    }
    const QStringList text = (paragraphText + u" "_s + secondText).split(u' ');
    for (int i = 0, y = 20; y < 460; ++i, y += 24) { // lines 24 apart in the panel, 34 apart in the pane
        canvas.paragraph(text.mid((i * 4) % 40, 4).join(u' '), test::font(u"DejaVu Sans"_s, 13), Qt::black,
                         {20, y, 380, 22});
    }
    for (int i = 0, y = 31; y < 460; ++i, y += 34) {
        canvas.paragraph(text.mid((i * 6) % 36, 6).join(u' '), test::font(u"DejaVu Sans"_s, 16), Qt::black,
                         {460, y, 720, 26});
    }
    const QRect area{0, 0, 1200, 240};
    // Enlarged twice, as the region pass reads it: across the crop, far fewer cuts than the main pane alone has.
    const QImage grey = canvas.image.copy(area)
                            .convertToFormat(QImage::Format_Grayscale8)
                            .scaled(2400, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_LT(platform::lineCuts(grey).size() + 3, platform::lineCuts(grey.copy(880, 0, 1520, 480)).size());
    std::vector<test::RenderedWord> inside;
    std::copy_if(canvas.words.begin(), canvas.words.end(), std::back_inserter(inside),
                 [&](const test::RenderedWord& r) { return area.adjusted(0, 0, 0, -8).contains(r.rect); });
    ASSERT_GT(inside.size(), 40U);
    const std::vector<OcrWordPtr> words = readingOrder(wait(recognizer().recognizeRegion(canvas.image, area)));
    QStringList missed;
    for (const test::RenderedWord& r : inside) {
        const QRectF allowed = QRectF(r.rect).adjusted(-3, -3, 3, 3);
        const auto count = std::count_if(words.begin(), words.end(), [&](const OcrWordPtr& w) {
            return withoutEndPunctuation(w->text()) == withoutEndPunctuation(r.text) &&
                   allowed.contains(QPointF(w->box().x + w->box().width / 2, w->box().y + w->box().height / 2));
        });
        if (count != 1) {
            missed << u"%1 (%2 times)"_s.arg(r.text).arg(count);
        }
    }
    EXPECT_TRUE(missed.isEmpty()) << missed.join(u", "_s).toStdString();
}

TEST(TesseractRecognizer, NothingToRead)
{
    test::TextCanvas canvas({1920, 1080}, Qt::white);
    canvas.paragraph(paragraphText, test::font(u"DejaVu Sans"_s, 16), Qt::black, {100, 100, 600, 200});
    EXPECT_TRUE(wait(recognizer().recognizeRegion(canvas.image, {1919, 1079, 1, 1})).lines.empty());
    EXPECT_TRUE(wait(recognizer().recognizeRegion(canvas.image, {1922, 500, 1, 1})).lines.empty());
    EXPECT_TRUE(wait(recognizer().recognizeRegion(canvas.image, {1200, 600, 300, 200})).lines.empty()); // blank
    QImage blank(800, 600, QImage::Format_RGB32);
    blank.fill(QColor(40, 40, 40));
    EXPECT_TRUE(wait(recognizer().recognizeText(blank)).lines.empty());
    EXPECT_TRUE(wait(recognizer().recognizeText(QImage())).lines.empty());
}

TEST(TesseractRecognizer, MisreadIRepairRunsOnTheResult)
{
    // A serif capital I drawn as a digit one, as recognition often reads it on screen.
    test::TextCanvas canvas({700, 120}, Qt::white);
    canvas.paragraph(u"Yes, 1 think so and 1 know it."_s, test::font(u"DejaVu Sans"_s, 24), Qt::black,
                     {20, 20, 660, 80});
    const Recognition recognition = wait(recognizer().recognizeText(canvas.image));
    QStringList raw;
    for (const auto& line : recognition.lines) {
        for (const auto& w : line.words) {
            raw << w.text;
        }
    }
    EXPECT_EQ(raw.join(u' '), u"Yes, 1 think so and 1 know it."_s);
    QStringList repaired;
    for (const OcrWordPtr& w : readingOrder(recognition)) {
        repaired << w->text();
    }
    EXPECT_EQ(repaired.join(u' '), u"Yes, I think so and I know it."_s);
}

TEST(TesseractRecognizer, MissingLanguageFileIsAnErrorNotACrash)
{
    test::LogCapture log;
    QTemporaryDir empty;
    platform::TesseractOptions options;
    options.dataPath = empty.path();
    options.threads = 2;
    const auto missing = platform::makeTesseractRecognizer(options);
    test::TextCanvas canvas({600, 100}, Qt::white);
    canvas.paragraph(u"Some words to read"_s, test::font(u"DejaVu Sans"_s, 20), Qt::black, {10, 10, 580, 80});
    const Recognition recognition = wait(missing->recognizeText(canvas.image));
    EXPECT_EQ(recognition.status, RecognitionStatus::noLanguageData);
    EXPECT_TRUE(recognition.lines.empty());
    EXPECT_TRUE(recognizedLines(recognition).empty());
    ASSERT_EQ(log.lines(u"screenshot.ocr"_s).size(), 1);
    EXPECT_TRUE(log.lines(u"screenshot.ocr"_s).front().startsWith(u"ERROR screenshot.ocr no English language data"_s));
}

// Code in a dark theme beside a file tree is read as well as the same screen in a light theme (within 1 %): read at
// the screen's own size, light text on dark ground lost lone braces, digits of line numbers and zeros.
TEST(TesseractRecognizer, DarkCodeReadsAsWellAsLight)
{
    QStringList code = test::codeLines();
    code.removeAll(QString()); // no blank lines
    struct Theme {
        const char* name;
        QColor ground;
        QColor numbers;
        std::array<QColor, 6> inks;
    };
    std::array<std::size_t, 2> read{};
    std::size_t rendered = 0;
    int index = 0;
    for (const Theme& theme : {
             Theme{"dark",
                   QColor(30, 30, 30),
                   QColor(133, 133, 133),
                   {QColor(220, 220, 170), QColor(212, 212, 212), QColor(156, 220, 254), QColor(197, 134, 192),
                    QColor(206, 145, 120), QColor(106, 153, 85)}},
             Theme{"light",
                   QColor(255, 255, 255),
                   QColor(110, 110, 110),
                   {QColor(121, 94, 38), QColor(30, 30, 30), QColor(0, 16, 128), QColor(175, 0, 219),
                    QColor(163, 21, 21), QColor(0, 128, 0)}},
         }) {
        test::TextCanvas canvas({1920, 1080}, theme.ground);
        {
            QPainter painter(&canvas.image);
            painter.fillRect(QRect(0, 0, 300, 1080), theme.ground.darker(110));
            painter.setPen(theme.numbers);
            painter.drawLine(300, 0, 300, 1080);
        }
        const QStringList files = {u"main.cpp"_s, u"parser.cpp"_s, u"parser.h"_s, u"README.md"_s};
        for (int i = 0; i < files.size(); ++i) {
            canvas.paragraph(files[i], test::font(u"DejaVu Sans"_s, 14), theme.inks[1], {20, 48 + i * 26, 270, 24});
        }
        for (int i = 0, y = 48; y < 1040; ++i, y += 22) {
            canvas.paragraph(QString::number(i + 1), test::font(u"DejaVu Sans Mono"_s, 14), theme.numbers,
                             {320, y, 40, 22});
            const QString& text = code[i % code.size()];
            const int indent = int(text.size() - text.trimmed().size());
            canvas.paragraph(text.trimmed(), test::font(u"DejaVu Sans Mono"_s, 15), theme.inks[std::size_t(i % 6)],
                             {380 + indent * 9, y, 1500, 22});
        }
        const std::vector<OcrWordPtr> words = readingOrder(wait(recognizer().recognizeText(canvas.image)));
        saveSnapshot(u"code-%1"_s.arg(QLatin1String(theme.name)), canvas.image, words);
        rendered = canvas.words.size();
        for (const test::RenderedWord& r : canvas.words) {
            const QRectF allowed = QRectF(r.rect).adjusted(-3, -3, 3, 3);
            read[std::size_t(index)] += std::any_of(words.begin(), words.end(), [&](const OcrWordPtr& w) {
                return withoutEndPunctuation(w->text()) == withoutEndPunctuation(r.text) &&
                       allowed.contains(QPointF(w->box().x + w->box().width / 2, w->box().y + w->box().height / 2));
            });
        }
        ++index;
    }
    EXPECT_GE(read[0] * 100, read[1] * 99) << "dark " << read[0] << ", light " << read[1] << " of " << rendered;
}

// Full screens of many kinds: the share of the drawn words read right (the same text, end punctuation aside, with
// its box's centre on the word) holds on each. Each bound is a little under what the recogniser reads there.
TEST(TesseractRecognizer, ScreensOfManyKindsReadWell)
{
    struct Case {
        std::function<test::Screen()> screen;
        double share;
    };
    for (const Case& c : std::initializer_list<Case>{
             {test::chat, 0.91},
             {test::spreadsheet, 0.86},
             {test::pdfPage, 0.91},
             {test::denseTerminal, 0.88},
             {[] { return test::codeEditor(false); }, 0.83},
             {test::newsPage, 0.96},
             {test::slide, 0.88},
             {test::fileDialog, 0.78},
         }) {
        const test::Screen screen = c.screen();
        SCOPED_TRACE(screen.name.toStdString());
        const Recognition recognition = wait(recognizer().recognizeText(screen.image));
        ASSERT_EQ(recognition.status, RecognitionStatus::ok);
        const std::vector<OcrWordPtr> words = readingOrder(recognition);
        saveSnapshot(u"screen-"_s + screen.name, screen.image, words);
        QStringList missed;
        for (const test::RenderedWord& r : screen.words) {
            const QRectF allowed = QRectF(r.rect).adjusted(-3, -3, 3, 3);
            if (std::none_of(words.begin(), words.end(), [&](const OcrWordPtr& w) {
                    return withoutEndPunctuation(w->text()) == withoutEndPunctuation(r.text) &&
                           allowed.contains(QPointF(w->box().x + w->box().width / 2, w->box().y + w->box().height / 2));
                })) {
                missed << r.text;
            }
        }
        const double share = 1 - double(missed.size()) / double(screen.words.size());
        EXPECT_GE(share, c.share) << "read " << share << " of " << screen.words.size()
                                  << "; missed: " << missed.join(u' ').toStdString();
    }
}

// On four workers a file dialog over a dimmed page is cut into four bands, and the dialog, its dimmed page and its
// selected row's bar across the list make each band's middle one piece: parted where the dialog meets the dimmed
// page, at the list's rule and across, its words read better (0.79 of them read whole).
TEST(TesseractRecognizer, ADialogOverADimmedPageReadsWellInParts)
{
    platform::TesseractOptions options;
    options.threads = 4;
    const auto fourWorkers = platform::makeTesseractRecognizer(options);
    const test::Screen screen = test::fileDialog();
    const std::vector<OcrWordPtr> words = readingOrder(wait(fourWorkers->recognizeText(screen.image)));
    std::size_t read = 0;
    for (const test::RenderedWord& r : screen.words) {
        const QRectF allowed = QRectF(r.rect).adjusted(-3, -3, 3, 3);
        read += std::any_of(words.begin(), words.end(), [&](const OcrWordPtr& w) {
            return withoutEndPunctuation(w->text()) == withoutEndPunctuation(r.text) &&
                   allowed.contains(QPointF(w->box().x + w->box().width / 2, w->box().y + w->box().height / 2));
        });
    }
    EXPECT_GE(double(read), 0.84 * double(screen.words.size())) << "read " << read << " of " << screen.words.size();
}

// The child half of AStaticRecognizerEndsWithTheProcess: reads with a recogniser held in a static, then lets the
// process end. VANTROP_OCR_EXIT_HOLDER says how the static gets it: "initialised" with it, or "assigned" it later.
TEST(TesseractRecognizerExit, ReadsThenExits)
{
    const QString holder = qEnvironmentVariable("VANTROP_OCR_EXIT_HOLDER");
    if (holder.isEmpty()) {
        GTEST_SKIP() << "run by AStaticRecognizerEndsWithTheProcess";
    }
    platform::TesseractOptions options;
    options.threads = 2;
    platform::TextRecognizer* recognizer = nullptr;
    if (holder == u"initialised"_s) {
        static const std::unique_ptr<platform::TextRecognizer> kept = platform::makeTesseractRecognizer(options);
        recognizer = kept.get();
    } else {
        static std::unique_ptr<platform::TextRecognizer> kept;
        kept = platform::makeTesseractRecognizer(options);
        recognizer = kept.get();
    }
    test::TextCanvas canvas({800, 200}, Qt::white);
    canvas.paragraph(paragraphText, test::font(u"DejaVu Sans"_s, 18), Qt::black, {20, 20, 760, 160});
    EXPECT_FALSE(wait(recognizer->recognizeText(canvas.image)).lines.empty());
}

// Engines give their dictionaries back to a cache of Tesseract's that is itself a static: ended in the wrong order
// at exit, the process crashed after its last test had passed.
TEST(TesseractRecognizer, AStaticRecognizerEndsWithTheProcess)
{
    for (const QString& holder : {u"initialised"_s, u"assigned"_s}) {
        SCOPED_TRACE(holder.toStdString());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VANTROP_OCR_EXIT_HOLDER"_s, holder);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_filter=TesseractRecognizerExit.ReadsThenExits"_s});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        if (holder == u"initialised"_s) {
            EXPECT_FALSE(output.contains("LEAK")) << output.toStdString(); // every engine ended before the cache
        }
    }
}

} // namespace
} // namespace vantrop
