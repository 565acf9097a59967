// Text recognition of full 1920x1080 screens: one plain Tesseract pass (the anchor, the engine a user would otherwise
// call, with Tesseract's own thread settings) against our banded parallel pass, on five rendered screens (a mail
// client, a dark code editor, a web page, a terminal, a settings dialog), and the region pass of an 800x200 crop
// against a plain call on the same crop. The plain pass runs twice over: with Tesseract's own OpenMP threads, and on
// one thread (OMP_THREAD_LIMIT=1 in its environment), which on a busy machine is often the faster; ratios are taken
// against the faster of the two. Every pass runs alone in a child process of its own, the plain ones and ours in
// turn, so that no pass's threads slow another; each figure is the median over the rounds of each child's median run.
// Prints per screen the times and ratios, the peak memory of each process, the share of the rendered words each pass
// found and the share of the plain pass's words ours also found.
//
//   OcrBench [--rounds N] [--runs N] [--workers N] [--screens mail,editor,web,terminal,settings]
//   OcrBench --child plain|banded|plain-crop|region SCREEN RUNS WORKERS   one pass alone: its times, memory, words
//   OCRBENCH_VERBOSE=1: the children's standard error (the engine's notes) is shown; OCRBENCH_MISSED=1: the words
//   plain read that ours missed
#include "platform/ocr/TextRecognizer.h"
#include "support/RenderedText.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <sys/resource.h>

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace vantrop;
using namespace Qt::StringLiterals;

const QStringList prose = {
    u"The quick brown fox jumps over the lazy dog while five wizards quietly pack boxes of liquor jugs for the "
    u"evening market in town, and the children watch from the bridge."_s,
    u"Every morning the baker opens his small shop near the river and sells warm bread to the people walking by "
    u"on their way to work, school or the station."_s,
    u"Please review the attached report before Friday; the figures for the second quarter changed after we "
    u"received the final invoices from our suppliers."_s,
    u"Our team will meet in the large room on the third floor to plan the release, so bring your notes and any "
    u"questions about the schedule."_s,
};

QString sentence(int i)
{
    const QStringList words = prose[i % prose.size()].split(u' ');
    const int start = (i * 7) % (words.size() - 8);
    return words.mid(start, 4 + i % 5).join(u' ');
}

struct Screen {
    QString name;
    QImage image;
    std::vector<test::RenderedWord> words;
};

void fill(test::TextCanvas& canvas, QRect rect, QColor colour)
{
    QPainter(&canvas.image).fillRect(rect, colour);
}

void line(test::TextCanvas& canvas, QLine l, QColor colour)
{
    QPainter painter(&canvas.image);
    painter.setPen(colour);
    painter.drawLine(l);
}

void frame(test::TextCanvas& canvas, QRect rect, QColor colour)
{
    QPainter painter(&canvas.image);
    painter.setPen(colour);
    painter.drawRect(rect);
}

QFont sans(int size, bool bold = false)
{
    QFont f = test::font(u"DejaVu Sans"_s, size);
    f.setBold(bold);
    return f;
}

QFont mono(int size)
{
    return test::font(u"DejaVu Sans Mono"_s, size);
}

// Folders, a message list and a preview, with full-height borders between them and their own line heights.
Screen mailClient()
{
    test::TextCanvas c({1920, 1080}, QColor(255, 255, 255));
    fill(c, {0, 0, 1920, 56}, QColor(236, 238, 241));
    line(c, {0, 56, 1920, 56}, QColor(200, 200, 205));
    for (int i = 0; i < 6; ++i) {
        c.paragraph(QStringList{u"Write"_s, u"Reply"_s, u"Forward"_s, u"Archive"_s, u"Delete"_s, u"Search"_s}[i],
                    sans(15), Qt::black, {24 + i * 130, 18, 120, 30});
    }
    fill(c, {0, 57, 260, 1023}, QColor(245, 246, 248));
    line(c, {260, 57, 260, 1080}, QColor(205, 205, 210));
    const QStringList folders = {u"Inbox"_s,       u"Drafts"_s,   u"Sent"_s,    u"Archive"_s,
                                 u"Projects"_s,    u"Family"_s,   u"Travel"_s,  u"Invoices"_s,
                                 u"Newsletters"_s, u"Receipts"_s, u"Friends"_s, u"Garden"_s,
                                 u"Recipes"_s,     u"Holidays"_s, u"Books"_s,   u"Music"_s};
    for (int i = 0; i < folders.size(); ++i) {
        c.paragraph(folders[i], sans(15), QColor(30, 30, 30), {28, 80 + i * 33, 220, 30});
    }
    line(c, {820, 57, 820, 1080}, QColor(205, 205, 210));
    const QStringList senders = {u"Anna Berg"_s,   u"Tom Wells"_s,  u"Grace Miller"_s,
                                 u"Peter Stone"_s, u"Laura Hill"_s, u"Martin Cole"_s};
    for (int i = 0, y = 72; y < 1020; ++i, y += 64) {
        c.paragraph(senders[i % senders.size()], sans(15, true), Qt::black, {284, y, 500, 24});
        c.paragraph(sentence(i), sans(14), QColor(80, 80, 80), {284, y + 26, 520, 24});
        line(c, {270, y + 58, 810, y + 58}, QColor(230, 230, 232));
    }
    c.paragraph(u"Notes for the quarterly planning meeting"_s, sans(22, true), Qt::black, {850, 80, 1040, 40});
    c.paragraph(u"From Anna Berg to the whole team"_s, sans(14), QColor(90, 90, 90), {850, 124, 1040, 24});
    for (int p = 0, y = 170; y < 1000; ++p) {
        y = c.paragraph(prose[p % prose.size()], sans(16), QColor(20, 20, 20), {850, y, 1020, 1060 - y}) + 12;
    }
    return {u"mail"_s, c.image, c.words};
}

// A dark editor: a file tree, a gutter of line numbers, highlighted code, a tab bar and a status bar.
Screen darkEditor()
{
    test::TextCanvas c({1920, 1080}, QColor(30, 30, 30));
    fill(c, {0, 0, 300, 1052}, QColor(37, 37, 38));
    line(c, {300, 0, 300, 1052}, QColor(60, 60, 60));
    const QStringList files = {u"src"_s,        u"main.cpp"_s, u"parser.cpp"_s,  u"parser.h"_s,
                               u"writer.cpp"_s, u"writer.h"_s, u"tests"_s,       u"parser_test.cpp"_s,
                               u"README.md"_s,  u"build.sh"_s, u"config.json"_s, u"LICENSE"_s};
    for (int i = 0; i < files.size(); ++i) {
        c.paragraph(files[i], sans(14), QColor(204, 204, 204), {20 + (i % 6 ? 16 : 0), 48 + i * 26, 270, 24});
    }
    fill(c, {301, 0, 1619, 36}, QColor(45, 45, 45));
    c.paragraph(u"parser.cpp"_s, sans(14), QColor(255, 255, 255), {320, 8, 200, 24});
    c.paragraph(u"writer.cpp"_s, sans(14), QColor(150, 150, 150), {470, 8, 200, 24});
    const QStringList code = test::codeLines();
    const QColor colours[] = {QColor(220, 220, 170), QColor(212, 212, 212), QColor(156, 220, 254),
                              QColor(197, 134, 192), QColor(206, 145, 120), QColor(106, 153, 85)};
    for (int i = 0, y = 48; y < 1020; ++i, y += 22) {
        c.paragraph(QString::number(i + 1), mono(14), QColor(133, 133, 133), {320, y, 40, 22});
        const QString text = code[i % code.size()];
        if (!text.isEmpty()) {
            const int indent = int(text.size() - text.trimmed().size());
            c.paragraph(text.trimmed(), mono(15), colours[i % 6], {380 + indent * 9, y, 1500, 22});
        }
    }
    fill(c, {0, 1052, 1920, 28}, QColor(0, 122, 204));
    c.paragraph(u"main branch  Ln 14, Col 9  Spaces: 4  UTF-8"_s, sans(13), Qt::white, {12, 1056, 1200, 22});
    return {u"editor"_s, c.image, c.words};
}

// A web page: a dark navigation bar, an article with headings and a side column of framed boxes.
Screen webPage()
{
    test::TextCanvas c({1920, 1080}, QColor(250, 250, 250));
    fill(c, {0, 0, 1920, 64}, QColor(34, 40, 49));
    const QStringList nav = {u"Home"_s, u"News"_s, u"Sports"_s, u"Culture"_s, u"Science"_s, u"Travel"_s};
    for (int i = 0; i < nav.size(); ++i) {
        c.paragraph(nav[i], sans(16, true), QColor(240, 240, 240), {200 + i * 140, 20, 130, 30});
    }
    c.paragraph(u"How small towns are planning for the next hundred years"_s, sans(30, true), Qt::black,
                {200, 100, 1000, 90});
    for (int p = 0, y = 200; y < 1040; ++p) {
        if (p % 3 == 2) {
            y = c.paragraph(sentence(p), sans(21, true), Qt::black, {200, y + 8, 1000, 40}) + 4;
        }
        y = c.paragraph(prose[p % prose.size()], sans(17), QColor(30, 30, 30), {200, y, 1000, 1070 - y}) + 14;
    }
    for (int b = 0; b < 4; ++b) {
        const QRect box(1300, 110 + b * 240, 420, 220);
        frame(c, box, QColor(200, 200, 200));
        c.paragraph(sentence(b + 3), sans(17, true), Qt::black, box.adjusted(16, 14, -16, -170));
        c.paragraph(prose[(b + 1) % prose.size()], sans(14), QColor(60, 60, 60), box.adjusted(16, 70, -16, -10));
    }
    return {u"web"_s, c.image, c.words};
}

// A terminal: light grey on black in one monospace size, prompts, a listing in columns and a log.
Screen terminal()
{
    test::TextCanvas c({1920, 1080}, QColor(12, 12, 12));
    const QStringList listing = {u"Documents"_s, u"Downloads"_s,  u"Music"_s,  u"Pictures"_s, u"Videos"_s,
                                 u"notes.txt"_s, u"report.pdf"_s, u"backup"_s, u"projects"_s, u"scripts"_s};
    int y = 8;
    for (int i = 0; y < 1050; ++i) {
        if (i % 6 == 0) {
            c.paragraph(u"user@desk:~/projects$ make check"_s, mono(15), QColor(120, 220, 120), {10, y, 1900, 20});
        } else if (i % 6 == 3) {
            for (int col = 0; col < 8; ++col) {
                c.paragraph(listing[(i + col) % listing.size()], mono(15), QColor(110, 160, 250),
                            {10 + col * 230, y, 220, 20});
            }
        } else {
            c.paragraph(sentence(i), mono(15), QColor(210, 210, 210), {10, y, 1900, 20});
        }
        y += 20;
    }
    return {u"terminal"_s, c.image, c.words};
}

// A settings dialog: a category list beside a form of labels, framed fields and check boxes, buttons at the foot.
Screen settingsDialog()
{
    test::TextCanvas c({1920, 1080}, QColor(240, 240, 240));
    fill(c, {0, 0, 1920, 40}, QColor(222, 222, 222));
    c.paragraph(u"Settings"_s, sans(15, true), Qt::black, {900, 10, 200, 24});
    fill(c, {0, 41, 340, 1039}, QColor(250, 250, 250));
    line(c, {340, 41, 340, 1080}, QColor(190, 190, 190));
    const QStringList categories = {u"General"_s,  u"Appearance"_s,    u"Keyboard"_s, u"Language"_s,
                                    u"Privacy"_s,  u"Notifications"_s, u"Sound"_s,    u"Network"_s,
                                    u"Accounts"_s, u"Updates"_s,       u"Storage"_s,  u"About"_s};
    for (int i = 0; i < categories.size(); ++i) {
        c.paragraph(categories[i], sans(16), Qt::black, {36, 70 + i * 46, 280, 30});
    }
    const QStringList labels = {u"Display name"_s, u"Email address"_s, u"Default folder"_s, u"Start page"_s,
                                u"Proxy server"_s, u"Backup folder"_s, u"Time zone"_s,      u"Date format"_s};
    int y = 80;
    for (int i = 0; i < labels.size(); ++i, y += 62) {
        c.paragraph(labels[i], sans(15), Qt::black, {400, y + 8, 260, 26});
        QPainter(&c.image).fillRect(QRect(680, y, 600, 38), Qt::white);
        frame(c, {680, y, 600, 38}, QColor(160, 160, 160));
        c.paragraph(sentence(i + 5), sans(14), QColor(40, 40, 40), {692, y + 9, 580, 24});
    }
    for (int i = 0; i < 7; ++i, y += 40) {
        frame(c, {400, y + 6, 16, 16}, QColor(120, 120, 120));
        c.paragraph(sentence(i + 11), sans(15), Qt::black, {430, y + 2, 1200, 26});
    }
    for (int b = 0; b < 3; ++b) {
        const QRect button(1420 + b * 160, 1010, 140, 40);
        frame(c, button, QColor(150, 150, 150));
        c.paragraph(QStringList{u"Apply"_s, u"Cancel"_s, u"Reset"_s}[b], sans(15), Qt::black,
                    button.adjusted(36, 9, -10, -6));
    }
    return {u"settings"_s, c.image, c.words};
}

Screen screenNamed(const QString& name)
{
    for (auto make : {mailClient, darkEditor, webPage, terminal, settingsDialog}) {
        if (Screen s = make(); s.name == name) {
            return s;
        }
    }
    return {};
}

const QStringList screenNames = {u"mail"_s, u"editor"_s, u"web"_s, u"terminal"_s, u"settings"_s};
const QRect crop{670, 300, 800, 200};

struct Word {
    QString text;
    QRectF box;
};

// One plain pass of a Tesseract engine over the greyscale image, words in full-image pixels.
std::vector<Word> plainPass(tesseract::TessBaseAPI& api, const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(70);
    std::vector<Word> words;
    if (api.Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it) {
            do {
                if (it->Empty(tesseract::RIL_WORD)) {
                    continue;
                }
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
                int l = 0, t = 0, r = 0, b = 0;
                it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b);
                const QString word = QString::fromUtf8(text.get()).trimmed();
                if (!word.isEmpty()) { // as ours: a box without text is no word
                    words.push_back({word, QRectF(l, t, r - l, b - t)});
                }
            } while (it->Next(tesseract::RIL_WORD));
        }
    }
    api.Clear();
    return words;
}

std::vector<Word> ours(QFuture<platform::Recognition> future)
{
    future.waitForFinished();
    std::vector<Word> words;
    for (const auto& line : future.result().lines) {
        for (const auto& w : line.words) {
            words.push_back({w.text, QRectF(w.x, w.y, w.width, w.height)});
        }
    }
    return words;
}

// Share of the anchor's words that the other pass also found: the same text with its box centre inside.
double sharedWords(const std::vector<Word>& anchor, const std::vector<Word>& other)
{
    if (anchor.empty()) {
        return 1;
    }
    std::size_t found = 0;
    for (const Word& a : anchor) {
        const QPointF centre = a.box.center();
        found += std::any_of(other.begin(), other.end(), [&](const Word& o) {
            return o.text == a.text && o.box.adjusted(-2, -2, 2, 2).contains(centre);
        });
    }
    return double(found) / double(anchor.size());
}

int workers = 0; // of our recogniser; 0: its default

int workerThreads()
{
    return workers > 0 ? workers : std::clamp(QThread::idealThreadCount(), 1, platform::defaultMaxThreads);
}

// The child: one pass over one screen, `runs` times after a warm-up. Prints "ms" per run, the peak resident memory
// of the process and the words of the last run.
int child(const QString& pass, const QString& screenName, int runs)
{
    const Screen screen = screenNamed(screenName);
    if (screen.image.isNull()) {
        std::fprintf(stderr, "OcrBench: no screen %s\n", qPrintable(screenName));
        return 2;
    }
    std::function<std::vector<Word>()> run;
    std::unique_ptr<tesseract::TessBaseAPI> plain;
    std::unique_ptr<platform::TextRecognizer> recognizer;
    if (pass.startsWith(u"plain")) {
        plain = std::make_unique<tesseract::TessBaseAPI>();
        if (plain->Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0) {
            std::fprintf(stderr, "OcrBench: no English language data\n");
            return 2;
        }
        plain->SetPageSegMode(tesseract::PSM_AUTO);
        plainPass(*plain, screen.image.copy(0, 0, 600, 200));
        const QImage image = pass == u"plain-crop" ? screen.image.copy(crop) : screen.image;
        run = [&plain, image] { return plainPass(*plain, image); };
    } else {
        platform::TesseractOptions options;
        options.threads = workerThreads();
        recognizer = platform::makeTesseractRecognizer(options);
        // Start every engine before timing, as the application does long before a screenshot.
        std::vector<QFuture<platform::Recognition>> warm;
        for (int i = 0; i < 2 * workerThreads(); ++i) {
            warm.push_back(recognizer->recognizeText(screen.image.copy(0, 0, 600, 200)));
        }
        for (auto& f : warm) {
            f.waitForFinished();
        }
        const QImage image = screen.image;
        if (pass == u"region") {
            run = [&recognizer, image] { return ours(recognizer->recognizeRegion(image, QRectF(crop))); };
        } else {
            run = [&recognizer, image] { return ours(recognizer->recognizeText(image)); };
        }
    }
    std::vector<Word> words;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        words = run();
        std::printf("ms %.3f\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak-kib %ld\n", usage.ru_maxrss);
    for (const Word& w : words) {
        std::printf("word %.1f %.1f %.1f %.1f %s\n", w.box.x(), w.box.y(), w.box.width(), w.box.height(),
                    qPrintable(w.text));
    }
    return 0;
}

struct ChildRun {
    double ms = 0; // the median of its runs
    double peakMiB = 0;
    std::vector<Word> words;
};

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A child with the given OMP_THREAD_LIMIT (empty: the environment's).
std::optional<ChildRun> runChild(const QString& pass, const QString& screen, int runs, const QString& threadLimit = {})
{
    QProcess process;
    if (qEnvironmentVariableIsSet("OCRBENCH_VERBOSE")) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        process.setStandardErrorFile(QProcess::nullDevice()); // the engine's notes on every page
    }
    if (!threadLimit.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"OMP_THREAD_LIMIT"_s, threadLimit);
        process.setProcessEnvironment(environment);
    }
    process.start(QCoreApplication::applicationFilePath(),
                  {u"--child"_s, pass, screen, QString::number(runs), QString::number(workerThreads())});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    ChildRun out;
    std::vector<double> times;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == "ms") {
            times.push_back(parts[1].toDouble());
        } else if (parts.size() == 2 && parts[0] == "peak-kib") {
            out.peakMiB = parts[1].toDouble() / 1024;
        } else if (parts.size() >= 6 && parts[0] == "word") {
            qsizetype text = 0; // after the fifth blank
            for (int blank = 0; blank < 5; ++blank) {
                text = line.indexOf(' ', text) + 1;
            }
            out.words.push_back({QString::fromUtf8(line.mid(text)), QRectF(parts[1].toDouble(), parts[2].toDouble(),
                                                                           parts[3].toDouble(), parts[4].toDouble())});
        }
    }
    out.ms = median(times);
    return out;
}

// Whether a pass read the rendered word: a word of the same text (end punctuation aside) with its centre inside.
bool read(const test::RenderedWord& rendered, const std::vector<Word>& found)
{
    const auto bare = [](QString t) {
        while (!t.isEmpty() && t.back().isPunct()) {
            t.chop(1);
        }
        return t;
    };
    const QRectF rect = QRectF(rendered.rect).adjusted(-3, -3, 3, 3);
    return std::any_of(found.begin(), found.end(), [&](const Word& w) {
        return rect.contains(w.box.center()) && bare(w.text) == bare(rendered.text);
    });
}

// Share of the rendered words a pass read.
double renderedFound(const std::vector<test::RenderedWord>& rendered, const std::vector<Word>& found)
{
    const auto hits = std::count_if(rendered.begin(), rendered.end(), [&](const auto& r) { return read(r, found); });
    return rendered.empty() ? 1 : double(hits) / double(rendered.size());
}

// Of the rendered words the anchor read, the share the other pass read too; with `missed`, those it did not.
double sharedRead(const std::vector<test::RenderedWord>& rendered, const std::vector<Word>& anchor,
                  const std::vector<Word>& other, QStringList* missed = nullptr)
{
    std::size_t anchorRead = 0;
    std::size_t both = 0;
    for (const test::RenderedWord& r : rendered) {
        if (read(r, anchor)) {
            ++anchorRead;
            if (read(r, other)) {
                ++both;
            } else if (missed != nullptr) {
                *missed << u"%1 at %2,%3"_s.arg(r.text).arg(r.rect.x()).arg(r.rect.y());
            }
        }
    }
    return anchorRead == 0 ? 1 : double(both) / double(anchorRead);
}

struct Figures {
    std::vector<double> plainMs, plainOneMs, oursMs;
    double plainPeak = 0, plainOnePeak = 0, oursPeak = 0;
    std::vector<Word> plainWords, oursWords;

    // The lower of the two plain passes' peaks.
    double anchorPeak() const { return plainOnePeak > 0 ? std::min(plainPeak, plainOnePeak) : plainPeak; }

    // The anchor: the faster of the plain pass with its own threads and on one thread.
    double anchorMs() const
    {
        const double own = median(plainMs);
        const double one = median(plainOneMs);
        return one > 0 && one < own ? one : own;
    }
};

// Plain (its own threads, then one thread) and ours alone in turn, `rounds` times.
std::optional<Figures> measure(const QString& plainPass, const QString& ourPass, const QString& screen, int rounds,
                               int runs)
{
    Figures f;
    for (int round = 0; round < rounds; ++round) {
        const std::optional<ChildRun> plain = runChild(plainPass, screen, runs);
        const std::optional<ChildRun> plainOne = runChild(plainPass, screen, runs, u"1"_s);
        const std::optional<ChildRun> mine = runChild(ourPass, screen, runs);
        if (!plain || !plainOne || !mine) {
            return std::nullopt;
        }
        f.plainMs.push_back(plain->ms);
        f.plainOneMs.push_back(plainOne->ms);
        f.oursMs.push_back(mine->ms);
        f.plainPeak = std::max(f.plainPeak, plain->peakMiB);
        f.plainOnePeak = std::max(f.plainOnePeak, plainOne->peakMiB);
        f.oursPeak = std::max(f.oursPeak, mine->peakMiB);
        f.plainWords = plain->words;
        f.oursWords = mine->words;
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args[1] == u"--child") {
        workers = args[5].toInt();
        return child(args[2], args[3], args[4].toInt());
    }
    int rounds = 3;
    int runs = 3;
    QStringList screens = screenNames;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--rounds") {
            rounds = std::max(1, args[i + 1].toInt());
        } else if (args[i] == u"--runs") {
            runs = std::max(1, args[i + 1].toInt());
        } else if (args[i] == u"--workers") {
            workers = std::max(1, args[i + 1].toInt());
        } else if (args[i] == u"--screens") {
            screens = args[i + 1].split(u',');
        }
    }
    const QByteArray ompLimit = qgetenv("OMP_THREAD_LIMIT");
    const QByteArray ompThreads = qgetenv("OMP_NUM_THREADS");
    std::printf("Each pass alone in its own process, plain and ours in turn, %d rounds of %d runs, medians; %d "
                "cores.\nPlain Tesseract: its own OpenMP threads (OMP_THREAD_LIMIT %s, OMP_NUM_THREADS %s), and again "
                "with OMP_THREAD_LIMIT=1; ratios against the faster. Ours: %d "
                "workers, one engine each, each engine on its worker's thread alone; glibc's mmap threshold fixed at "
                "128 KiB, freed memory trimmed after each recognition (all set in code).\n",
                rounds, runs, QThread::idealThreadCount(), ompLimit.isEmpty() ? "unset" : ompLimit.constData(),
                ompThreads.isEmpty() ? "unset" : ompThreads.constData(), workerThreads());
    int failures = 0;
    for (const QString& name : screens) {
        const Screen screen = screenNamed(name);
        const std::optional<Figures> f = measure(u"plain"_s, u"banded"_s, name, rounds, runs);
        if (screen.image.isNull() || !f) {
            std::printf("%s: failed\n", qPrintable(name));
            ++failures;
            continue;
        }
        const double plain = f->anchorMs();
        const double banded = median(f->oursMs);
        const double ratio = banded / plain;
        const double share = sharedRead(screen.words, f->plainWords, f->oursWords);
        const double anyShare = sharedWords(f->plainWords, f->oursWords);
        const double memory = f->oursPeak / f->anchorPeak();
        std::printf("%-9s plain %5.0f ms (own threads %.0f ms, one thread %.0f ms), banded %5.0f ms: ratio %.2f (goal "
                    "at most 0.35); words read right: plain "
                    "%.1f %%, banded %.1f %% of the rendered ones, banded %.1f %% of those plain read (goal 99 %%; "
                    "of all plain's %zu words, misreads too, %.1f %%); peak memory plain %.0f MiB, banded %.0f MiB: "
                    "%.2f (goal at most 1.5)\n",
                    qPrintable(name), plain, median(f->plainMs), median(f->plainOneMs), banded, ratio,
                    100 * renderedFound(screen.words, f->plainWords), 100 * renderedFound(screen.words, f->oursWords),
                    100 * share, f->plainWords.size(), 100 * anyShare, f->anchorPeak(), f->oursPeak, memory);
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("OCRBENCH_MISSED")) {
            QStringList missed;
            sharedRead(screen.words, f->plainWords, f->oursWords, &missed);
            for (const QString& m : missed) {
                std::printf("  missed %s\n", qPrintable(m));
            }
        }
    }
    if (const std::optional<Figures> f = measure(u"plain-crop"_s, u"region"_s, screenNames.front(), rounds, 5)) {
        std::printf("crop 800x200 of mail: plain Tesseract %.0f ms (own threads %.0f ms, one thread %.0f ms; %zu "
                    "words), region pass %.0f ms (%zu words), ratio %.2f (goal at most 1.1)\n",
                    f->anchorMs(), median(f->plainMs), median(f->plainOneMs), f->plainWords.size(), median(f->oursMs),
                    f->oursWords.size(), median(f->oursMs) / f->anchorMs());
    } else {
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
