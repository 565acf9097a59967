// Text recognition of full 1920x1080 screens: one plain Tesseract pass (the anchor, the engine a user would otherwise
// call, with Tesseract's own thread settings) against our banded parallel pass, on thirteen drawn screens of many kinds
// (mail, a dark and a light code editor, a web page, a news page, a terminal and a dense one, a settings dialog and a
// file dialog over a dimmed window, a chat, a spreadsheet, a document viewer's page, a slide) and a real window of
// Qt's widgets grabbed as a screenshot, and the region pass of an 800x200 crop of each against a plain call on the same
// crop. The plain pass runs twice over: with Tesseract's own OpenMP threads, and on one thread (OMP_THREAD_LIMIT=1 in
// its environment), which on a busy machine is often the faster; ratios are taken against the faster of the two.
// Every pass runs alone in a child process of its own, the plain ones and ours in turn, so that no pass's threads
// slow another; each figure is the median over the rounds of each child's median run. Prints the load before and
// after, per screen the times and ratios, the peak memory of each process, the share of the rendered words each pass
// found and the share of the plain pass's words ours also found.
//
//   OcrBench [--rounds N] [--runs N] [--workers N] [--screens mail,editor,web,...,screenshot]
//   OcrBench --save FOLDER   writes each screen as FOLDER/NAME.png, for a look
//   OcrBench --child plain|banded|plain-crop|region SCREEN RUNS WORKERS   one pass alone: its times, memory, words
//   OCRBENCH_VERBOSE=1: the children's standard error (the engine's notes) is shown; OCRBENCH_MISSED=1: the words
//   plain read that ours missed
#include "platform/ocr/TextRecognizer.h"
#include "support/OcrScreens.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>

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

using test::Screen;

// A real window drawn by Qt's widgets and grabbed as a screenshot: menus, a tool bar, a tree of folders, a rich text
// document, a table and a status bar, in the Fusion style. Its words' places are Qt's, not drawn by us: it is
// measured against plain's words only.
Screen windowGrab()
{
    QMainWindow window;
    window.setStyle(QStyleFactory::create(u"Fusion"_s));
    window.setWindowTitle(u"Notes"_s);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(14);
    window.setFont(font);
    for (const QString& title : {u"File"_s, u"Edit"_s, u"View"_s, u"Insert"_s, u"Format"_s, u"Tools"_s, u"Help"_s}) {
        window.menuBar()->addMenu(title);
    }
    QToolBar* tools = window.addToolBar(u"Tools"_s);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const QString& action : {u"New"_s, u"Open"_s, u"Save"_s, u"Print"_s, u"Undo"_s, u"Redo"_s, u"Share"_s}) {
        tools->addAction(action);
    }
    auto* splitter = new QSplitter;
    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({u"Folder"_s, u"Notes"_s});
    const QStringList folders = {u"Work"_s, u"Garden"_s, u"Travel"_s, u"Recipes"_s, u"Books"_s, u"Letters"_s};
    for (int i = 0; i < folders.size(); ++i) {
        auto* item = new QTreeWidgetItem(tree, {folders[i], QString::number(3 + i * 4)});
        for (int j = 0; j < 3; ++j) {
            new QTreeWidgetItem(item, {test::screens::sentence(i * 3 + j).section(u' ', 0, 1), QString::number(j + 1)});
        }
        item->setExpanded(i < 4);
    }
    splitter->addWidget(tree);
    auto* document = new QTextEdit;
    QString html = u"<h2>Plans for the spring fair</h2>"_s;
    for (int p = 0; p < 6; ++p) {
        html += u"<p>%1 %2</p>"_s.arg(test::screens::prose()[p % 4], test::screens::prose()[(p + 1) % 4]);
        if (p == 2) {
            html += u"<h3>%1</h3>"_s.arg(test::screens::sentence(p));
        }
    }
    document->setHtml(html);
    splitter->addWidget(document);
    auto* table = new QTableWidget(14, 3);
    table->setHorizontalHeaderLabels({u"Task"_s, u"Owner"_s, u"Due"_s});
    const QStringList owners = {u"Anna"_s, u"Tom"_s, u"Grace"_s, u"Peter"_s};
    for (int r = 0; r < 14; ++r) {
        table->setItem(r, 0, new QTableWidgetItem(test::screens::sentence(r + 4).section(u' ', 0, 2)));
        table->setItem(r, 1, new QTableWidgetItem(owners[r % owners.size()]));
        table->setItem(r, 2, new QTableWidgetItem(u"%1 April"_s.arg(r + 3)));
    }
    splitter->addWidget(table);
    splitter->setSizes({360, 1000, 560});
    window.setCentralWidget(splitter);
    window.statusBar()->showMessage(u"Saved a minute ago, 1 204 words"_s);
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();
    return {u"screenshot"_s, window.grab().toImage(), {}};
}

Screen screenNamed(const QString& name)
{
    return name == u"screenshot" ? windowGrab() : test::screenNamed(name);
}

const QStringList screenNames = {u"mail"_s, u"editor"_s, u"web"_s,    u"terminal"_s,  u"settings"_s,
                                 u"chat"_s, u"sheet"_s,  u"pdf"_s,    u"dense"_s,     u"code"_s,
                                 u"news"_s, u"slide"_s,  u"dialog"_s, u"screenshot"_s};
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
    std::printf("cpu-ms %.0f\n", 1000.0 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0);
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

// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return u"unknown"_s;
    }
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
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
        } else if (args[i] == u"--save") {
            for (const QString& name : screenNames) {
                screenNamed(name).image.save(args[i + 1] + u'/' + name + u".png"_s);
            }
            return 0;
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
    std::printf("load at the start %s\n", qPrintable(loadAverage()));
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
        const double anyShare = sharedWords(f->plainWords, f->oursWords);
        const double memory = f->oursPeak / f->anchorPeak();
        // A grabbed window has no drawn words: plain's words are what ours is measured against.
        const QString read =
            screen.words.empty()
                ? u"no drawn words, banded %1 % of plain's %2 words (goal 99 %)"_s.arg(100 * anyShare, 0, 'f', 1)
                      .arg(f->plainWords.size())
                : u"plain %1 %, banded %2 % of the rendered ones, banded %3 % of those plain read "
                  u"(goal 99 %; of all plain's %4 words, misreads too, %5 %)"_s
                      .arg(100 * renderedFound(screen.words, f->plainWords), 0, 'f', 1)
                      .arg(100 * renderedFound(screen.words, f->oursWords), 0, 'f', 1)
                      .arg(100 * sharedRead(screen.words, f->plainWords, f->oursWords), 0, 'f', 1)
                      .arg(f->plainWords.size())
                      .arg(100 * anyShare, 0, 'f', 1);
        std::printf("%-10s plain %5.0f ms (own threads %.0f ms, one thread %.0f ms), banded %5.0f ms: ratio %.2f (goal "
                    "at most 0.35); words read right: %s; peak memory plain %.0f MiB, banded %.0f MiB: "
                    "%.2f (goal at most 1.5)\n",
                    qPrintable(name), plain, median(f->plainMs), median(f->plainOneMs), banded, ratio, qPrintable(read),
                    f->anchorPeak(), f->oursPeak, memory);
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("OCRBENCH_MISSED")) {
            QStringList missed;
            sharedRead(screen.words, f->plainWords, f->oursWords, &missed);
            for (const QString& m : missed) {
                std::printf("  missed %s\n", qPrintable(m));
            }
        }
    }
    for (const QString& name : screens) {
        if (const std::optional<Figures> f = measure(u"plain-crop"_s, u"region"_s, name, rounds, 5)) {
            std::printf("crop 800x200 of %s: plain Tesseract %.0f ms (own threads %.0f ms, one thread %.0f ms; %zu "
                        "words), region pass %.0f ms (%zu words), ratio %.2f (goal at most 1.1)\n",
                        qPrintable(name), f->anchorMs(), median(f->plainMs), median(f->plainOneMs),
                        f->plainWords.size(), median(f->oursMs), f->oursWords.size(),
                        median(f->oursMs) / f->anchorMs());
            std::fflush(stdout);
        } else {
            ++failures;
        }
    }
    std::printf("load at the end %s\n", qPrintable(loadAverage()));
    return failures == 0 ? 0 : 1;
}
