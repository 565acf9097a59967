// The recogniser over Tesseract's C++ API: a dedicated thread pool whose threads each keep one engine.
#include "platform/ocr/TextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace vantrop::platform {

namespace {

struct EngineConfig {
    QByteArray dataPath; // empty: Tesseract's default
    QByteArray language;

    bool operator==(const EngineConfig&) const = default;
};

// The engine of the current worker thread, made on its first use for a configuration; null when the language data
// cannot be loaded (asked again on the next job, so data installed later is found).
tesseract::TessBaseAPI* threadEngine(const EngineConfig& config)
{
    struct Engine {
        std::optional<EngineConfig> config;
        std::unique_ptr<tesseract::TessBaseAPI> api;
    };
    thread_local Engine engine;
    if (engine.api && engine.config == config) {
        return engine.api.get();
    }
    engine.api.reset();
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const char* path = config.dataPath.isEmpty() ? nullptr : config.dataPath.constData();
    if (api->Init(path, config.language.constData(), tesseract::OEM_DEFAULT) != 0) {
        return nullptr;
    }
    api->SetPageSegMode(tesseract::PSM_AUTO);
    engine.config = config;
    engine.api = std::move(api);
    return engine.api.get();
}

// Where the boxes of one band go: band pixels (bx, by) land at (x + bx / scale, y + (top + by) / scale).
struct Placement {
    double x;
    double y;
    double scale;
    int top;
};

// One plain pass of the engine over a greyscale image. Dark images are inverted first: the engine reads dark text
// on light ground best.
std::optional<std::vector<RecognizedLine>> recognizeGrey(tesseract::TessBaseAPI& api, QImage grey, const Placement& at)
{
    std::vector<RecognizedLine> lines;
    if (grey.width() < 4 || grey.height() < 4) {
        return lines;
    }
    std::uint64_t sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            sum += row[x];
        }
    }
    if (sum < std::uint64_t(grey.width()) * std::uint64_t(grey.height()) * 128) {
        grey.invertPixels();
    }
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(70);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return lines;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        constexpr auto word = tesseract::RIL_WORD;
        do {
            if (it->Empty(word)) {
                continue;
            }
            if (lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                if (lines.empty() || !lines.back().words.empty()) {
                    lines.emplace_back();
                }
            }
            const std::unique_ptr<char[]> utf8(it->GetUTF8Text(word));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!utf8 || !it->BoundingBox(word, &left, &top, &right, &bottom)) {
                continue;
            }
            const QString text = QString::fromUtf8(utf8.get()).trimmed();
            if (text.isEmpty()) {
                continue;
            }
            lines.back().words.push_back({text, at.x + left / at.scale, at.y + (at.top + top) / at.scale,
                                          (right - left) / at.scale, (bottom - top) / at.scale, it->Confidence(word)});
        } while (it->Next(tesseract::RIL_WORD));
    }
    api.Clear();
    std::erase_if(lines, [](const RecognizedLine& line) { return line.words.empty(); });
    return lines;
}

// One recognition split over bands: the last band to finish merges and fulfils the promise.
struct Job {
    EngineConfig config;
    QImage grey;
    Placement at;
    std::vector<int> tops; // band i covers rows tops[i] to tops[i + 1] (or the image's end)
    std::vector<std::optional<std::vector<RecognizedLine>>> results;
    std::atomic<std::size_t> remaining{0};
    QPromise<Recognition> promise;
};

void finish(Job& job)
{
    Recognition recognition;
    for (auto& band : job.results) {
        if (!band) {
            recognition.status = RecognitionStatus::noLanguageData;
            recognition.lines.clear();
            break;
        }
        std::move(band->begin(), band->end(), std::back_inserter(recognition.lines));
    }
    job.promise.addResult(std::move(recognition));
    job.promise.finish();
}

void runBand(const std::shared_ptr<Job>& job, std::size_t band)
{
    const int top = job->tops[band];
    const int bottom = band + 1 < job->tops.size() ? job->tops[band + 1] : job->grey.height();
    if (tesseract::TessBaseAPI* api = threadEngine(job->config)) {
        Placement at = job->at;
        at.top = top;
        job->results[band] = recognizeGrey(*api, job->grey.copy(0, top, job->grey.width(), bottom - top), at);
    }
    if (job->remaining.fetch_sub(1) == 1) {
        finish(*job);
    }
}

class TesseractRecognizer final : public TextRecognizer {
public:
    explicit TesseractRecognizer(TesseractOptions options)
        : m_config{options.dataPath.toUtf8(), options.language.toUtf8()}
    {
        const int threads = options.threads > 0 ? options.threads : std::clamp(QThread::idealThreadCount(), 1, 8);
        m_pool.setMaxThreadCount(threads);
        m_pool.setExpiryTimeout(-1); // threads and their engines live as long as the recogniser
    }

    ~TesseractRecognizer() override { m_pool.waitForDone(); }

    QFuture<Recognition> recognizeText(QImage image, double x, double scale, double y) override
    {
        return start([image = std::move(image), x, scale, y] {
            return std::make_pair(image, Placement{.x = x, .y = y, .scale = scale > 0 ? scale : 1, .top = 0});
        });
    }

    QFuture<Recognition> recognizeRegion(QImage capture, QRectF rect) override
    {
        return start([capture = std::move(capture), rect] {
            const std::optional<RegionCrop> region = regionCrop(capture.size(), rect);
            if (!region) {
                return std::make_pair(QImage(), Placement{.x = 0, .y = 0, .scale = 1, .top = 0});
            }
            QImage scaled =
                capture.copy(region->crop).scaled(region->scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return std::make_pair(std::move(scaled), Placement{.x = double(region->crop.x()),
                                                               .y = double(region->crop.y()),
                                                               .scale = region->factor,
                                                               .top = 0});
        });
    }

private:
    // Prepares the image on a worker (greyscale, band cuts), then queues one task per band.
    template <typename Prepare> QFuture<Recognition> start(Prepare prepare)
    {
        auto job = std::make_shared<Job>();
        job->config = m_config;
        job->promise.start();
        QFuture<Recognition> future = job->promise.future();
        m_pool.start([this, job, prepare = std::move(prepare)]() mutable {
            auto [image, at] = prepare();
            job->at = at;
            if (image.isNull()) {
                job->promise.addResult(Recognition{});
                job->promise.finish();
                return;
            }
            job->grey = image.convertToFormat(QImage::Format_Grayscale8);
            job->tops.push_back(0);
            for (int cut : bandCuts(job->grey, m_pool.maxThreadCount())) {
                job->tops.push_back(cut);
            }
            job->results.resize(job->tops.size());
            job->remaining = job->tops.size();
            for (std::size_t band = 1; band < job->tops.size(); ++band) {
                m_pool.start([job, band] { runBand(job, band); });
            }
            runBand(job, 0);
        });
        return future;
    }

    EngineConfig m_config;
    QThreadPool m_pool;
};

} // namespace

std::unique_ptr<TextRecognizer> makeTesseractRecognizer(TesseractOptions options)
{
    return std::make_unique<TesseractRecognizer>(std::move(options));
}

} // namespace vantrop::platform
