// Text recognition of a rendered 1920x1080 screen: one plain Tesseract pass (the anchor, the engine a user would
// otherwise call) against our banded parallel pass, and the region pass of an 800x200 crop against a plain call on
// the same crop. Prints both times, their ratio and the share of the plain pass's words the banded pass also found.
#include "platform/ocr/TextRecognizer.h"
#include "support/RenderedText.h"

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vantrop;
using namespace Qt::StringLiterals;

const QString paragraphs[] = {
    u"The quick brown fox jumps over the lazy dog while five wizards quietly pack boxes of liquor jugs for the "
    u"evening market in town, and the children watch from the bridge."_s,
    u"Every morning the baker opens his small shop near the river and sells warm bread to the people walking by "
    u"on their way to work, school or the station."_s,
    u"Please review the attached report before Friday; the figures for the second quarter changed after we "
    u"received the final invoices from our suppliers."_s,
};

// A dense screen: a title line and three columns of paragraphs in two sizes.
QImage renderScreen()
{
    test::TextCanvas canvas({1920, 1080}, QColor(252, 252, 250));
    canvas.paragraph(u"Quarterly notes and reading list for the whole team"_s, test::font(u"DejaVu Sans"_s, 26),
                     Qt::black, {40, 20, 1840, 40});
    for (int column = 0; column < 3; ++column) {
        int y = 90;
        for (int p = 0; y < 1000; ++p) {
            const int size = p % 3 == 2 ? 13 : 16;
            y = canvas.paragraph(paragraphs[(p + column) % 3], test::font(u"DejaVu Sans"_s, size), Qt::black,
                                 {40 + column * 630, y, 570, 1050 - y}) +
                14;
        }
    }
    return canvas.image;
}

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
                words.push_back({QString::fromUtf8(text.get()), QRectF(l, t, r - l, b - t)});
            } while (it->Next(tesseract::RIL_WORD));
        }
    }
    api.Clear();
    return words;
}

std::vector<Word> ours(platform::TextRecognizer& recognizer, QFuture<platform::Recognition> future)
{
    future.waitForFinished();
    std::vector<Word> words;
    for (const auto& line : future.result().lines) {
        for (const auto& w : line.words) {
            words.push_back({w.text, QRectF(w.x, w.y, w.width, w.height)});
        }
    }
    (void)recognizer;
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

double medianSeconds(const std::function<void()>& run, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Fixture {
    QImage screen = renderScreen();
    QRect crop{670, 300, 800, 200};
    std::unique_ptr<tesseract::TessBaseAPI> plain;
    std::unique_ptr<platform::TextRecognizer> recognizer = platform::makeTesseractRecognizer();

    Fixture()
    {
        plain = std::make_unique<tesseract::TessBaseAPI>();
        plain->Init(nullptr, "eng", tesseract::OEM_DEFAULT);
        plain->SetPageSegMode(tesseract::PSM_AUTO);
        // Start every engine of ours before timing, as the application does long before a screenshot.
        std::vector<QFuture<platform::Recognition>> warm;
        for (int i = 0; i < 16; ++i) {
            warm.push_back(recognizer->recognizeText(screen.copy(0, 0, 600, 200)));
        }
        for (auto& f : warm) {
            f.waitForFinished();
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void PlainTesseractScreen(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainPass(*fixture().plain, fixture().screen));
    }
}

void BandedParallelScreen(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ours(*fixture().recognizer, fixture().recognizer->recognizeText(fixture().screen)));
    }
}

void PlainTesseractCrop(benchmark::State& state)
{
    const QImage crop = fixture().screen.copy(fixture().crop);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainPass(*fixture().plain, crop));
    }
}

void RegionPassCrop(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ours(*fixture().recognizer,
                                      fixture().recognizer->recognizeRegion(fixture().screen, QRectF(fixture().crop))));
    }
}

BENCHMARK(PlainTesseractScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BandedParallelScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainTesseractCrop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RegionPassCrop)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    Fixture& f = fixture();
    const QImage crop = f.screen.copy(f.crop);

    std::vector<Word> plainWords;
    std::vector<Word> bandedWords;
    const double plain = medianSeconds([&] { plainWords = plainPass(*f.plain, f.screen); }, 3);
    const double banded =
        medianSeconds([&] { bandedWords = ours(*f.recognizer, f.recognizer->recognizeText(f.screen)); }, 3);
    std::printf("screen 1920x1080, %d worker threads: plain Tesseract %.0f ms (%zu words), banded parallel %.0f ms "
                "(%zu words), ratio %.2f (goal at most 0.35), %.1f %% of the plain pass's words found (goal 99 %%)\n",
                std::clamp(QThread::idealThreadCount(), 1, 8), plain * 1000, plainWords.size(), banded * 1000,
                bandedWords.size(), banded / plain, 100 * sharedWords(plainWords, bandedWords));

    if (qEnvironmentVariableIsSet("OCRBENCH_MISSED")) {
        for (const Word& a : plainWords) {
            if (sharedWords({a}, bandedWords) < 1) {
                std::printf("missed %s at %.0f,%.0f %.0fx%.0f;", qPrintable(a.text), a.box.x(), a.box.y(),
                            a.box.width(), a.box.height());
                for (const Word& o : bandedWords) {
                    if (o.box.intersects(a.box)) {
                        std::printf(" ours %s at %.0f,%.0f %.0fx%.0f", qPrintable(o.text), o.box.x(), o.box.y(),
                                    o.box.width(), o.box.height());
                    }
                }
                std::printf("\n");
            }
        }
    }
    std::vector<Word> cropWords;
    std::vector<Word> regionWords;
    const double plainCrop = medianSeconds([&] { cropWords = plainPass(*f.plain, crop); }, 5);
    const double region = medianSeconds(
        [&] { regionWords = ours(*f.recognizer, f.recognizer->recognizeRegion(f.screen, QRectF(f.crop))); }, 5);
    std::printf("crop 800x200: plain Tesseract %.0f ms (%zu words), region pass %.0f ms (%zu words), ratio %.2f "
                "(goal at most 1.1)\n",
                plainCrop * 1000, cropWords.size(), region * 1000, regionWords.size(), region / plainCrop);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
