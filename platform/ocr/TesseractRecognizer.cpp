// The recogniser over Tesseract's C++ API: a dedicated thread pool whose threads each keep one engine.
#include "platform/ocr/TextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace vantrop::platform {

namespace {

struct EngineConfig {
    QByteArray dataPath; // empty: Tesseract's default
    QByteArray language;
};

// Tesseract may run parts of a recognition on OpenMP threads of its own. Our workers already run one engine per
// core, and a team of threads under every engine only makes them wait for each other: each worker's OpenMP regions
// run on the worker alone. Set through the OpenMP runtime that Tesseract loaded (none where it was built without),
// before the worker's engine is made, whatever OMP_* variables the environment holds.
void runOpenMpRegionsSerially()
{
    thread_local bool done = false;
    if (done) {
        return;
    }
    done = true;
    using SetInt = void (*)(int);
    if (auto setLevels = reinterpret_cast<SetInt>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))) {
        setLevels(0); // no parallel region is active: each runs on the thread that meets it
    }
    if (auto setThreads = reinterpret_cast<SetInt>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) {
        setThreads(1);
    }
}

// Every engine gives its dictionaries back to Tesseract's process-wide cache when it is deleted, and that cache is a
// static made on first use: a recogniser held by a static made before the cache would delete its engines after the
// cache is gone. Each recogniser makes the cache before it is whole, so a static initialised with one ends before
// the cache; a static assigned one later (made before the cache) may still end after it, and the exit handler
// registered right after the cache was made raises this flag before the cache's destructor runs: engines ending from
// then on are left to the exiting process.
std::atomic<bool> dictionaryCacheEnding{false};

void makeDictionaryCache()
{
    static std::once_flag once;
    std::call_once(once, [] {
        tesseract::TessBaseAPI::ClearPersistentCache(); // makes the cache, empty
        std::atexit([] { dictionaryCacheEnding.store(true); });
    });
}

// A recogniser's engines, one per worker thread, made on the worker's first use and deleted with the recogniser on
// the thread that deletes it. (Not as thread_local objects: those end after a pool's wait for its threads returns,
// while the pool's owner goes on.)
class Engines {
public:
    explicit Engines(EngineConfig config) : m_config(std::move(config)) { makeDictionaryCache(); }

    Engines(const Engines&) = delete;
    Engines& operator=(const Engines&) = delete;

    ~Engines()
    {
        if (dictionaryCacheEnding.load()) {
            for (auto& api : m_all) {
                (void)api.release();
            }
        }
    }

    // The current worker's engine; null when the language data cannot be loaded (tried again on the next job, so
    // data installed later is found).
    tesseract::TessBaseAPI* forThisThread()
    {
        struct Owned {
            const Engines* owner = nullptr;
            tesseract::TessBaseAPI* api = nullptr;
        };
        thread_local Owned engine;
        if (engine.owner == this && engine.api) {
            return engine.api;
        }
        runOpenMpRegionsSerially();
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        const char* path = m_config.dataPath.isEmpty() ? nullptr : m_config.dataPath.constData();
        // For data holding LSTM models only (as Debian's English), OEM_DEFAULT reads with LSTM alone. Tesseract 5.3
        // still makes per engine the old classifier's adaptive templates and its built-in ambiguity table, with the
        // characters that table adds (about 10 MiB in all): no engine mode or variable of Init leaves them out.
        if (api->Init(path, m_config.language.constData(), tesseract::OEM_DEFAULT) != 0) {
            return nullptr;
        }
        engine = {this, api.get()};
        const std::lock_guard lock(m_mutex);
        m_all.push_back(std::move(api));
        return engine.api;
    }

private:
    const EngineConfig m_config;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> m_all;
};

// Where the boxes of one band go: band pixels (bx, by) land at (x + (left + bx) / scale, y + (top + by) / scale).
struct Placement {
    double x;
    double y;
    double scale;
    int top;
    int left = 0;
    bool block = false; // read as one block of lines rather than by the engine's own layout
};

// Pixels per logical pixel at which light text on dark ground is read. Even inverted, the engine misreads more of
// it at screen sizes than of dark text on light ground (a lone brace lost, a line number's digit dropped, a zero
// read as @); a little larger it misreads fewer.
constexpr double darkTextScale = 1.3;

// One plain pass of the engine over a greyscale image. Light text on dark ground (see lightOnDark) is inverted
// first, and enlarged to darkTextScale: the engine reads dark text on light ground best.
std::optional<std::vector<RecognizedLine>> recognizeGrey(tesseract::TessBaseAPI& api, QImage grey, const Placement& at)
{
    std::vector<RecognizedLine> lines;
    if (grey.width() < 4 || grey.height() < 4) {
        return lines;
    }
    double enlarged = 1; // pixels of the image read per pixel of the piece
    if (lightOnDark(grey)) {
        grey.invertPixels();
        // Not beyond the long side that region crops are reduced to.
        const double factor = std::min(darkTextScale / at.scale, 4096.0 / std::max(grey.width(), grey.height()));
        if (factor > 1) {
            const int width = int(std::lround(grey.width() * factor));
            enlarged = double(width) / grey.width();
            grey = grey.scaled(width, int(std::lround(grey.height() * factor)), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        }
    }
    api.SetPageSegMode(at.block ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    grey = QImage(); // the engine holds its own copy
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
            const double unit = enlarged * at.scale; // image pixels per logical pixel
            lines.back().words.push_back({text, at.x + (at.left + left / enlarged) / at.scale,
                                          at.y + (at.top + top / enlarged) / at.scale, (right - left) / unit,
                                          (bottom - top) / unit, it->Confidence(word)});
        } while (it->Next(tesseract::RIL_WORD));
    }
    api.Clear();
    std::erase_if(lines, [](const RecognizedLine& line) { return line.words.empty(); });
    return lines;
}

// The engine's large buffers (page images, thresholded copies, network activations) are allocated and freed on
// every recognition, on several worker threads at once. With glibc's mmap threshold left to rise after the first such
// free, they come from each thread's heap instead, where they stay resident and fragment it: every recognition leaves
// the process larger. A fixed threshold (glibc's initial one) gives them back as they are freed.
void keepLargeBlocksMapped()
{
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 128 * 1024); });
}

// A part of a piece parted across (see rowPieces): the rows `row` of the parts of piece `group`, top to bottom; it
// reads the line above its cut whole where `context`.
struct PartOrder {
    int group = -1; // none: not such a part
    int row = 0;
    bool context = false;
};

struct WaitingPiece;

// One recognition split over bands, and each band over its column ranges (see columnRanges): every range is a piece
// of work of its own for the pool, so that a band of three panels does not keep one worker busy while the others
// wait. The last piece to finish merges and fulfils the promise.
struct Job {
    Engines* engines = nullptr;
    QImage grey; // until every band has copied its rows
    int height = 0;
    Placement at;
    std::vector<BandCut> cuts; // band i lies between cuts i - 1 and i (the image's ends for the first and last)
    // Per band, per column range left to right; each slot written by its own piece only.
    std::vector<std::vector<std::optional<std::vector<RecognizedLine>>>> results;
    // Per band, per piece: where it lies among the parts of a piece parted further (see partLargePieces).
    std::vector<std::vector<PartOrder>> orders;
    qsizetype largest = 0; // the pixels of the largest part of a piece parted further (see largestPart); 0: none
    bool lines = false;    // each piece parted further at its own text lines (see linePieces)
    // A worker's even share of the image's work (see pieceWork); 0: no piece parted by it (see partHeavyPieces).
    qsizetype workShare = 0;
    std::atomic<std::size_t> uncopied{0};
    std::atomic<std::size_t> remaining{0}; // pieces not yet done, bands not yet parted counting as one
    std::mutex waitingMutex;
    std::vector<WaitingPiece> waiting; // pieces not yet taken by a worker, a heap by their work (see takePiece)
    QPromise<Recognition> promise;
};

// Drops the words of band `band` that the band before also found: the same text over most of the same box. Bands that
// read across their cut both keep a line there only when the engine's boxes of it put its middle on the cut's two
// sides.
void dropRepeats(const std::vector<RecognizedLine>& before, std::vector<RecognizedLine>& band)
{
    const auto repeats = [&](const RecognizedWord& w) {
        for (const RecognizedLine& line : before) {
            for (const RecognizedWord& o : line.words) {
                const double width = std::min(w.x + w.width, o.x + o.width) - std::max(w.x, o.x);
                const double height = std::min(w.y + w.height, o.y + o.height) - std::max(w.y, o.y);
                if (o.text == w.text && width > 0 && height > 0 &&
                    2 * width * height > std::min(w.width * w.height, o.width * o.height)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (RecognizedLine& line : band) {
        std::erase_if(line.words, repeats);
    }
    std::erase_if(band, [](const RecognizedLine& line) { return line.words.empty(); });
}

// Drops the words of each part of a piece parted across that the part above also found (see dropRepeats).
void dropPartRepeats(Job& job, std::size_t band)
{
    const auto& orders = job.orders[band];
    auto& results = job.results[band];
    for (std::size_t i = 0; i < results.size() && i < orders.size(); ++i) {
        if (orders[i].group < 0 || !orders[i].context || !results[i]) {
            continue;
        }
        std::vector<RecognizedLine> above;
        for (std::size_t j = 0; j < results.size() && j < orders.size(); ++j) {
            if (orders[j].group == orders[i].group && orders[j].row + 1 == orders[i].row && results[j]) {
                above.insert(above.end(), results[j]->begin(), results[j]->end());
            }
        }
        dropRepeats(above, *results[i]);
    }
}

void finish(Job& job)
{
    for (std::size_t band = 0; band < job.results.size(); ++band) {
        dropPartRepeats(job, band);
    }
    Recognition recognition;
    std::vector<std::vector<RecognizedLine>> bands;
    for (auto& pieces : job.results) {
        std::vector<RecognizedLine>& lines = bands.emplace_back();
        for (auto& piece : pieces) {
            if (!piece) {
                recognition.status = RecognitionStatus::noLanguageData;
                break;
            }
            std::move(piece->begin(), piece->end(), std::back_inserter(lines));
        }
        if (recognition.status != RecognitionStatus::ok) {
            break;
        }
    }
    if (recognition.status == RecognitionStatus::ok) {
        for (std::size_t band = 1; band < bands.size(); ++band) {
            const BandCut& cut = job.cuts[band - 1];
            if (cut.overlap + cut.above + cut.below > 0) {
                dropRepeats(bands[band - 1], bands[band]);
            }
        }
        for (auto& lines : bands) {
            std::move(lines.begin(), lines.end(), std::back_inserter(recognition.lines));
        }
    }
    job.promise.addResult(std::move(recognition));
    job.promise.finish();
    malloc_trim(0); // what the engines freed goes back to the system before the next screen
}

// Plain rows or columns an image part gets beyond its content: the engine misses text that touches the image's edge,
// and a cut between two panels whose lines nearly meet may pass a pixel or two from it.
constexpr int cleanMargin = 12;
// Pixels this near the ground are ground (as in bandCuts' empty rows).
constexpr int groundSpread = 12;

// One column range of a band (with a margin of its plain edge columns), where its boxes go, and the rows of the
// image whose lines the band keeps.
struct Piece {
    QImage image;
    Placement at;
    double owned = -std::numeric_limits<double>::infinity();
    double ownedEnd = std::numeric_limits<double>::infinity();
    bool part = false;   // of a larger image
    bool parted = false; // of a piece parted further (see partLargePieces)
};

// A part of `whole` parted further: it owns the rows whole owns.
Piece partOf(Piece read, const Piece& whole)
{
    read.owned = whole.owned;
    read.ownedEnd = whole.ownedEnd;
    read.part = true;
    read.parted = true;
    return read;
}

// The band's column ranges, copied out, so that the band is not held beside them while the engines work; a range as
// wide as the band is its only one and takes the band itself.
std::vector<Piece> columnPieces(QImage band, const Placement& at)
{
    std::vector<Piece> pieces;
    for (const ColumnRange& range : columnRanges(band)) {
        const int left = std::max(0, range.left - cleanMargin);
        const int right = std::min(band.width(), range.right + cleanMargin);
        Piece piece;
        piece.at = at;
        piece.at.left = at.left + left;
        piece.image =
            left == 0 && right == band.width() ? std::move(band) : band.copy(left, 0, right - left, band.height());
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Whether the image holds columns of text side by side: a run of at least columnsApartGap columns that are plain top
// to bottom between two stretches of content each at least columnsApartWidth wide (not a gutter of line numbers
// beside code).
constexpr int columnsApartGap = 12;
constexpr int columnsApartWidth = 120;
bool columnsApart(const QImage& grey)
{
    const int width = grey.width();
    std::vector<uchar> low(std::size_t(width), 255);
    std::vector<uchar> high(std::size_t(width), 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            low[std::size_t(x)] = std::min(low[std::size_t(x)], row[x]);
            high[std::size_t(x)] = std::max(high[std::size_t(x)], row[x]);
        }
    }
    const auto plain = [&](int x) { return high[std::size_t(x)] - low[std::size_t(x)] <= groundSpread; };
    int first = 0;
    while (first < width && plain(first)) {
        ++first;
    }
    int last = width - 1;
    while (last >= first && plain(last)) {
        --last;
    }
    for (int x = first + columnsApartWidth; x <= last - columnsApartWidth;) {
        int run = 0;
        while (x + run <= last && plain(x + run)) {
            ++run;
        }
        if (run >= columnsApartGap && last - (x + run) + 1 >= columnsApartWidth) {
            return true;
        }
        x += std::max(run, 1);
    }
    return false;
}

// recognizeGrey over one piece (as one block where it is one, see singleBlock), keeping the lines whose middle lies in
// the rows the band owns: a band that reads across a cut sees the line there whole, and the band on the other side
// keeps it.
std::optional<std::vector<RecognizedLine>> recognizePiece(tesseract::TessBaseAPI& api, Piece piece)
{
    // A part of a larger image has lost the text around it that kept the engine's layout of it together.
    // Parted at its ground edges or across, a piece may hold a headline over smaller lines, or columns of text side
    // by side, which the engine reads worse as one block than by its own layout.
    piece.at.block = piece.part && singleBlock(piece.image) &&
                     (!piece.parted || (evenLines(piece.image) && !columnsApart(piece.image)));
    auto lines = recognizeGrey(api, std::move(piece.image), piece.at);
    if (lines) {
        std::erase_if(*lines, [&](const RecognizedLine& line) {
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            for (const RecognizedWord& w : line.words) {
                low = std::min(low, w.y);
                high = std::max(high, w.y + w.height);
            }
            const double middle = (low + high) / 2;
            return middle < piece.owned || middle >= piece.ownedEnd;
        });
    }
    return lines;
}

// The row as ground only: pixels near its most common value take that value, the rest (borders) stay. Faint edges
// of glyphs copied over many rows would make streaks that the engine joins to the text.
std::vector<uchar> groundRow(const QImage& grey, int y)
{
    const uchar* row = grey.constScanLine(y);
    std::array<int, 256> counts{};
    for (int x = 0; x < grey.width(); ++x) {
        ++counts[row[x]];
    }
    const auto ground = uchar(std::max_element(counts.begin(), counts.end()) - counts.begin());
    std::vector<uchar> out(row, row + grey.width());
    for (uchar& v : out) {
        if (std::abs(int(v) - int(ground)) <= groundSpread) {
            v = ground;
        }
    }
    return out;
}

// A piece's lines beyond a cut (rows before `ownedTop`, from `ownedBottom` on; -1: none) are read so that the engine
// sees how the lines at the piece's edge continue; where the piece's own columns are parted there by a wide run of
// empty rows, they add nothing but the engine's time, and take the ground of the cut's row instead.
void clearWideContext(QImage& piece, int ownedTop, int ownedBottom)
{
    if (piece.isNull() || (ownedTop < 0 && ownedBottom < 0)) {
        return;
    }
    const auto [wideTop, wideBottom] = wideGapsAt(piece, ownedTop, ownedBottom);
    const auto bytes = std::size_t(piece.width());
    if (wideTop) {
        const std::vector<uchar> ground = groundRow(piece, ownedTop);
        for (int y = 0; y < ownedTop; ++y) {
            std::memcpy(piece.scanLine(y), ground.data(), bytes);
        }
    }
    if (wideBottom) {
        const std::vector<uchar> ground = groundRow(piece, ownedBottom);
        for (int y = ownedBottom; y < piece.height(); ++y) {
            std::memcpy(piece.scanLine(y), ground.data(), bytes);
        }
    }
}

// Rows top to bottom of the image, with the ground of the cut's empty row added beyond each clean cut (`at.top`
// moved to match).
QImage bandImage(const QImage& grey, int top, int bottom, const BandCut& start, const BandCut& end, Placement& at)
{
    const int above = start.row > 0 && start.overlap == 0 ? cleanMargin : 0;
    const int below = end.row < grey.height() && end.overlap == 0 ? cleanMargin : 0;
    QImage band(grey.width(), above + (bottom - top) + below, QImage::Format_Grayscale8);
    const auto bytes = std::size_t(grey.width());
    for (int y = 0; y < bottom - top; ++y) {
        std::memcpy(band.scanLine(above + y), grey.constScanLine(top + y), bytes);
    }
    if (above > 0) {
        const std::vector<uchar> ground = groundRow(grey, top);
        for (int y = 0; y < above; ++y) {
            std::memcpy(band.scanLine(y), ground.data(), bytes);
        }
    }
    if (below > 0) {
        const std::vector<uchar> ground = groundRow(grey, bottom - 1);
        for (int y = above + (bottom - top); y < band.height(); ++y) {
            std::memcpy(band.scanLine(y), ground.data(), bytes);
        }
    }
    at.top = top - above;
    return band;
}

// Where the boxes of `part` of a piece placed at `at` go, once edgePart has added its margins.
Placement partPlacement(const Placement& at, QRect part)
{
    Placement placed = at;
    placed.left = at.left + part.left() - (part.left() > 0 ? cleanMargin : 0);
    placed.top = at.top + part.top() - (part.top() > 0 ? cleanMargin : 0);
    return placed;
}

// The part of the image, with cleanMargin rows or columns of ground added on each side that is cut at a ground edge
// (text running up to the cut would touch the image's edge): beside a cut between columns, each row's most common
// shade; beyond a cut between rows, the ground of the row at the cut (see groundRow), borders across it kept.
QImage edgePart(const QImage& image, QRect part)
{
    const int left = part.left() > 0 ? cleanMargin : 0;
    const int top = part.top() > 0 ? cleanMargin : 0;
    const int right = part.right() + 1 < image.width() ? cleanMargin : 0;
    const int bottom = part.bottom() + 1 < image.height() ? cleanMargin : 0;
    QImage out(left + part.width() + right, top + part.height() + bottom, QImage::Format_Grayscale8);
    const auto bytes = std::size_t(part.width());
    for (int y = 0; y < part.height(); ++y) {
        const uchar* row = image.constScanLine(part.top() + y) + part.left();
        uchar* line = out.scanLine(top + y);
        std::memcpy(line + left, row, bytes);
        if (left + right > 0) {
            std::array<int, 256> counts{};
            for (int x = 0; x < part.width(); ++x) {
                ++counts[row[x]];
            }
            const auto ground = uchar(std::max_element(counts.begin(), counts.end()) - counts.begin());
            std::fill(line, line + left, ground);
            std::fill(line + left + part.width(), line + out.width(), ground);
        }
    }
    const auto groundRows = [&](int from, int count, int y) {
        std::vector<uchar> ground = groundRow(out.copy(0, y, out.width(), 1), 0);
        for (int k = from; k < from + count; ++k) {
            std::memcpy(out.scanLine(k), ground.data(), ground.size());
        }
    };
    if (top > 0) {
        groundRows(0, top, top);
    }
    if (bottom > 0) {
        groundRows(top + part.height(), bottom, top + part.height() - 1);
    }
    return out;
}

// The piece parted at its ground edges (see groundEdgeCuts): between columns where it has any there, else between
// rows; each part in its column ranges. None where it has no ground edge.
std::vector<Piece> edgePieces(const Piece& piece)
{
    const QImage& image = piece.image;
    // Not near the piece's sides, where its margins meet what was cut off.
    const auto inside = [](std::vector<int> cuts, int size) {
        std::erase_if(cuts, [size](int cut) { return cut < 2 * cleanMargin || cut > size - 2 * cleanMargin; });
        return cuts;
    };
    std::vector<QRect> parts;
    if (const std::vector<int> cuts = inside(groundEdgeCuts(image, Qt::Vertical), image.width()); !cuts.empty()) {
        for (std::size_t i = 0; i <= cuts.size(); ++i) {
            const int left = i > 0 ? cuts[i - 1] : 0;
            parts.emplace_back(left, 0, (i < cuts.size() ? cuts[i] : image.width()) - left, image.height());
        }
    } else if (const std::vector<int> rows = inside(groundEdgeCuts(image, Qt::Horizontal), image.height());
               !rows.empty()) {
        for (std::size_t i = 0; i <= rows.size(); ++i) {
            const int top = i > 0 ? rows[i - 1] : 0;
            parts.push_back(withoutEdgeStrips(
                image, QRect(0, top, image.width(), (i < rows.size() ? rows[i] : image.height()) - top)));
        }
    }
    std::vector<Piece> pieces;
    for (const QRect& part : parts) {
        for (Piece& read : columnPieces(edgePart(image, part), partPlacement(piece.at, part))) {
            pieces.push_back(partOf(std::move(read), piece));
        }
    }
    return pieces;
}

// The piece parted between its columns of text (see textColumns), each part whole but for its plain sides: where
// the piece as a whole has none, its blocks between wide runs of empty rows (see wideGapRows) that have some
// (article columns under a caption across them), the blocks between them kept together. None where no block holds
// two columns. Article columns a line's height apart, read as one piece, keep one worker busy with all of them.
std::vector<Piece> textColumnPieces(const Piece& piece)
{
    const QImage& image = piece.image;
    std::vector<std::pair<QRect, std::vector<ColumnRange>>> blocks; // a block's rows, its columns (one: not parted)
    const auto addBlock = [&](int top, int bottom) {
        const QImage rows =
            top == 0 && bottom == image.height() ? image : image.copy(0, top, image.width(), bottom - top);
        std::vector<ColumnRange> columns = textColumns(rows);
        if (columns.size() < 2 && !blocks.empty() && blocks.back().second.size() < 2) {
            blocks.back().first.setBottom(bottom - 1); // one column: joins the block above if it has one too
        } else {
            blocks.emplace_back(QRect(0, top, image.width(), bottom - top), std::move(columns));
        }
    };
    if (std::vector<ColumnRange> columns = textColumns(image); columns.size() >= 2) {
        blocks.emplace_back(image.rect(), std::move(columns));
    } else {
        int top = 0;
        for (const int row : wideGapRows(image)) {
            addBlock(top, row);
            top = row;
        }
        addBlock(top, image.height());
    }
    std::vector<Piece> pieces;
    if (std::none_of(blocks.begin(), blocks.end(), [](const auto& block) { return block.second.size() >= 2; })) {
        return pieces;
    }
    for (const auto& [rows, columns] : blocks) {
        for (std::size_t i = 0; i < std::max<std::size_t>(columns.size(), 1); ++i) {
            const int left = i > 0 ? (columns[i - 1].right + columns[i].left) / 2 : 0;
            const int right = i + 1 < columns.size() ? (columns[i].right + columns[i + 1].left) / 2 : image.width();
            const QRect part(left, rows.top(), right - left, rows.height());
            const Placement at = partPlacement(piece.at, part);
            // Whole, its plain columns aside: a table's cells parted into columns of their own lose lone digits.
            QImage cut = edgePart(image, part);
            const std::vector<ColumnRange> ranges = columnRanges(cut);
            if (ranges.empty()) {
                continue;
            }
            const int from = std::max(0, ranges.front().left - cleanMargin);
            const int to = std::min(cut.width(), ranges.back().right + cleanMargin);
            Piece read;
            read.image = from == 0 && to == cut.width() ? std::move(cut) : cut.copy(from, 0, to - from, cut.height());
            read.at = at;
            read.at.left = at.left + from;
            pieces.push_back(partOf(std::move(read), piece));
        }
    }
    return pieces;
}

// The piece parted across where its rows are empty, as a band is (clean cuts of bandCuts only: none passes through a
// line), into about as many parts as it is times larger than `largest`, each part in its column ranges. Each part
// reads the line beyond its cuts whole where bandCuts says so, and keeps the lines whose middle lies between them.
void rowPieces(Piece piece, qsizetype largest, int group, std::vector<Piece>& pieces, std::vector<PartOrder>& orders)
{
    const qsizetype area = qsizetype(piece.image.width()) * piece.image.height();
    std::vector<BandCut> cuts = bandCuts(piece.image, int(std::min<qsizetype>((area + largest - 1) / largest, 8)));
    std::erase_if(cuts, [](const BandCut& cut) { return cut.overlap > 0; });
    if (cuts.empty()) {
        pieces.push_back(std::move(piece));
        orders.emplace_back();
        return;
    }
    const int height = piece.image.height();
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const BandCut start = k > 0 ? cuts[k - 1] : BandCut{};
        const BandCut end = k < cuts.size() ? cuts[k] : BandCut{.row = height};
        const int top = start.row - start.above;
        const int bottom = end.row + end.below;
        Placement at = piece.at;
        QImage rows = bandImage(piece.image, top, bottom, start, end, at);
        const int ownedTop = start.row - at.top; // the cut rows, in the part's rows
        const int ownedBottom = end.row - at.top;
        at.top += piece.at.top;
        clearWideContext(rows, start.above > 0 ? ownedTop : -1, end.below > 0 ? ownedBottom : -1);
        for (Piece& cut : columnPieces(std::move(rows), at)) {
            Piece part = partOf(std::move(cut), piece);
            if (top < start.row) {
                part.owned = std::max(part.owned, at.y + (piece.at.top + start.row) / at.scale);
            }
            if (bottom > end.row) {
                part.ownedEnd = std::min(part.ownedEnd, at.y + (piece.at.top + end.row) / at.scale);
            }
            pieces.push_back(std::move(part));
            orders.push_back({group, int(k), start.above + start.below > 0});
        }
    }
}

// A piece of more than `largest` pixels, which would keep one worker busy while the others wait, parted at its ground
// edges, each part in turn up to `depth` times, and else across (see rowPieces); `orders` gets where each piece lies
// among the parts.
void partPiece(Piece piece, qsizetype largest, int depth, std::vector<Piece>& out, std::vector<PartOrder>& orders)
{
    if (largest <= 0 || qsizetype(piece.image.width()) * piece.image.height() <= largest) {
        out.push_back(std::move(piece));
        orders.emplace_back();
        return;
    }
    if (std::vector<Piece> parts = depth > 0 ? edgePieces(piece) : std::vector<Piece>{}; !parts.empty()) {
        for (Piece& part : parts) {
            partPiece(std::move(part), largest, depth - 1, out, orders);
        }
        return;
    }
    rowPieces(std::move(piece), largest, int(out.size()), out, orders);
}

// Pieces parted further at their own text lines (see lineCuts), each line in its column ranges: panes side by side
// whose lines do not line up leave no empty row across the whole image.
std::vector<Piece> linePieces(std::vector<Piece> pieces)
{
    std::vector<Piece> out;
    for (Piece& piece : pieces) {
        const std::vector<BandCut> cuts = lineCuts(piece.image);
        if (cuts.empty()) {
            out.push_back(std::move(piece));
            continue;
        }
        for (std::size_t k = 0; k <= cuts.size(); ++k) {
            const BandCut start = k > 0 ? cuts[k - 1] : BandCut{};
            const BandCut end = k < cuts.size() ? cuts[k] : BandCut{.row = piece.image.height()};
            Placement at = piece.at;
            QImage rows = bandImage(piece.image, start.row, end.row, start, end, at);
            at.top += piece.at.top;
            for (Piece& part : columnPieces(std::move(rows), at)) {
                part.owned = piece.owned;
                part.ownedEnd = piece.ownedEnd;
                part.part = true;
                out.push_back(std::move(part));
            }
        }
    }
    return out;
}

// Ground edges are looked for in a piece, in its parts and in theirs.
constexpr int edgeDepth = 3;
// A piece of a band is parted further where it holds more than this many times a worker's even share of the image's
// pixels (twice largestPart): it would keep one worker busy while the others wait. Pieces up to a little above a
// share are read whole: parted, they gain little, and the engine reads the lines at their cuts a little differently.
constexpr double partedShare = 1.25;

std::vector<Piece> partLargePieces(std::vector<Piece> pieces, qsizetype largest, std::vector<PartOrder>& orders)
{
    std::vector<Piece> out;
    for (Piece& piece : pieces) {
        if (largest > 0 && qsizetype(piece.image.width()) * piece.image.height() > largest) {
            if (std::vector<Piece> columns = textColumnPieces(piece); !columns.empty()) {
                for (Piece& column : columns) {
                    if (double(column.image.width()) * column.image.height() <= partedShare * 2 * double(largest)) {
                        out.push_back(std::move(column));
                        orders.emplace_back();
                    } else {
                        partPiece(std::move(column), largest, edgeDepth, out, orders);
                    }
                }
                continue;
            }
        }
        if (double(piece.image.width()) * piece.image.height() <= partedShare * 2 * double(largest)) {
            out.push_back(std::move(piece));
            orders.emplace_back();
            continue;
        }
        partPiece(std::move(piece), largest, edgeDepth, out, orders);
    }
    return out;
}

// Whether the piece's text lines lie at least largeLinePitch logical pixels apart on average (see lineCuts): large
// type, such as a slide's, which the engine reads as well line by line.
constexpr double largeLinePitch = 60;
bool largeLines(const Piece& piece)
{
    const std::vector<BandCut> cuts = lineCuts(piece.image);
    return !cuts.empty() && double(piece.image.height()) / double(cuts.size() + 1) >= largeLinePitch * piece.at.scale;
}

constexpr double heavyShare = 2;
// A piece still whole of more than partedShare times a worker's even share of the image's work (see pieceWork), and
// of at least heavyShare times as large a share of the work as of the pixels, parted across where its rows are empty
// (see rowPieces) into about as many parts as it holds shares: large text, few pixels but many strokes, would keep one
// worker busy while the others wait.
std::vector<Piece> partHeavyPieces(std::vector<Piece> pieces, qsizetype workShare, qsizetype largest,
                                   std::vector<PartOrder>& orders)
{
    if (workShare <= 0 || largest <= 0) {
        return pieces;
    }
    std::vector<Piece> out;
    std::vector<PartOrder> outOrders;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const qsizetype work = pieceWork(pieces[i].image);
        const qsizetype area = qsizetype(pieces[i].image.width()) * pieces[i].image.height();
        // Text as dense as the rest of the image is parted by its pixels already (see partLargePieces).
        const bool heavy = double(work) > partedShare * double(workShare) &&
                           double(work) / double(workShare) >= heavyShare * double(area) / (2 * double(largest));
        if (pieces[i].parted || orders[i].group >= 0 || area <= largest || !heavy || !largeLines(pieces[i])) {
            out.push_back(std::move(pieces[i]));
            outOrders.push_back(orders[i]);
            continue;
        }
        const qsizetype parts = std::min<qsizetype>((work + workShare - 1) / workShare, 8);
        // Group ids past those of partLargePieces, which are indices of its pieces.
        rowPieces(std::move(pieces[i]), std::max<qsizetype>(1, area / parts), int(pieces.size() + out.size()), out,
                  outOrders);
    }
    orders = std::move(outOrders);
    return out;
}

// The pixels of the largest part of a piece parted further: half of each worker's even share of the image, so that
// every worker gets a few parts.
qsizetype largestPart(QSize image, int workers)
{
    return qsizetype(image.width()) * image.height() / (2 * std::max(1, workers));
}

void runPiece(const std::shared_ptr<Job>& job, std::size_t band, std::size_t index, Piece piece)
{
    if (tesseract::TessBaseAPI* api = job->engines->forThisThread()) {
        job->results[band][index] = recognizePiece(*api, std::move(piece));
    }
    if (job->remaining.fetch_sub(1) == 1) {
        finish(*job);
    }
}

struct WaitingPiece {
    qsizetype work = 0; // see pieceWork
    std::size_t band = 0;
    std::size_t index = 0;
    Piece piece;

    bool operator<(const WaitingPiece& other) const { return work < other.work; }
};

// Reads the waiting piece of the most work. Each worker that comes free takes the longest piece left of every band
// parted so far, so that no long piece is left to the end while the others wait.
void takePiece(const std::shared_ptr<Job>& job)
{
    WaitingPiece next;
    {
        const std::lock_guard lock(job->waitingMutex);
        std::pop_heap(job->waiting.begin(), job->waiting.end());
        next = std::move(job->waiting.back());
        job->waiting.pop_back();
    }
    runPiece(job, next.band, next.index, std::move(next.piece));
}

// Copies the band's rows and parts them into pieces, which wait for the pool's workers with those of the other bands;
// this thread takes one of them too.
void runBand(QThreadPool& pool, const std::shared_ptr<Job>& job, std::size_t band)
{
    // The rows the band owns, and those it reads: more where a cut has text around it.
    const BandCut start = band > 0 ? job->cuts[band - 1] : BandCut{};
    const BandCut end = band < job->cuts.size() ? job->cuts[band] : BandCut{.row = job->height, .overlap = 0};
    const int top = start.row - start.overlap - start.above;
    const int bottom = end.row + end.overlap + end.below;
    Placement at = job->at;
    at.top = top;
    std::vector<Piece> pieces;
    if (job->engines->forThisThread() != nullptr) {
        pieces = columnPieces(bandImage(job->grey, top, bottom, start, end, at), at);
    }
    if (job->uncopied.fetch_sub(1) == 1) {
        job->grey = QImage(); // every band has its rows: the whole image is not needed while the engines work
    }
    if (pieces.empty()) {
        pieces.emplace_back(); // no engine (its slot stays empty) or nothing to read: one empty piece
    }
    const int ownedTop = start.row - at.top; // the cut rows, in the band's rows
    const int ownedBottom = end.row - at.top;
    for (Piece& piece : pieces) {
        piece.part = !job->cuts.empty() || pieces.size() > 1;
        if (top < start.row) {
            piece.owned = at.y + start.row / at.scale;
        }
        if (bottom > end.row) {
            piece.ownedEnd = at.y + end.row / at.scale;
        }
        clearWideContext(piece.image, start.above > 0 ? ownedTop : -1, end.below > 0 ? ownedBottom : -1);
    }
    if (job->lines) {
        pieces = linePieces(std::move(pieces));
    }
    pieces = partLargePieces(std::move(pieces), job->largest, job->orders[band]);
    pieces = partHeavyPieces(std::move(pieces), job->workShare, job->largest, job->orders[band]);
    job->results[band].resize(pieces.size());
    job->remaining.fetch_add(pieces.size() - 1); // before any piece can finish
    {
        std::vector<WaitingPiece> waiting;
        for (std::size_t index = 0; index < pieces.size(); ++index) {
            waiting.push_back({pieceWork(pieces[index].image), band, index, std::move(pieces[index])});
        }
        const std::lock_guard lock(job->waitingMutex);
        for (WaitingPiece& piece : waiting) {
            job->waiting.push_back(std::move(piece));
            std::push_heap(job->waiting.begin(), job->waiting.end());
        }
    }
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        pool.start([job] { takePiece(job); });
    }
    takePiece(job);
}

class TesseractRecognizer final : public TextRecognizer {
public:
    explicit TesseractRecognizer(TesseractOptions options)
        : m_engines(EngineConfig{options.dataPath.toUtf8(), options.language.toUtf8()})
    {
        const int threads =
            options.threads > 0 ? options.threads : std::clamp(QThread::idealThreadCount(), 1, defaultMaxThreads);
        m_pool.setMaxThreadCount(threads);
        m_pool.setExpiryTimeout(-1); // threads and their engines live as long as the recogniser
        keepLargeBlocksMapped();
    }

    ~TesseractRecognizer() override { m_pool.waitForDone(); }

    QFuture<Recognition> recognizeText(QImage image, double x, double scale, double y) override
    {
        return start(
            [image = std::move(image), x, scale, y]() mutable {
                return std::make_pair(std::move(image),
                                      Placement{.x = x, .y = y, .scale = scale > 0 ? scale : 1, .top = 0});
            },
            true);
    }

    QFuture<Recognition> recognizeRegion(QImage capture, QRectF rect) override
    {
        return start([capture = std::move(capture), rect] {
            const std::optional<RegionCrop> region = regionCrop(capture.size(), rect);
            if (!region) {
                return std::make_pair(QImage(), Placement{.x = 0, .y = 0, .scale = 1, .top = 0});
            }
            // In greyscale before it is scaled: a quarter of the pixels' bytes to enlarge, and no colour copy at
            // the enlarged size to convert afterwards.
            QImage grey = capture.copy(region->crop).convertToFormat(QImage::Format_Grayscale8);
            const double factor = regionScale(grey, region->factor);
            const QSize size(int(double(grey.width()) * factor), int(double(grey.height()) * factor));
            if (size != grey.size()) {
                grey = grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            return std::make_pair(std::move(grey), Placement{.x = double(region->crop.x()),
                                                             .y = double(region->crop.y()),
                                                             .scale = double(size.width()) / region->crop.width(),
                                                             .top = 0});
        });
    }

private:
    // Prepares the image on a worker (greyscale, band cuts), then queues one task per band; with `partLarge`, large
    // pieces of a band are parted further (see partLargePieces).
    template <typename Prepare> QFuture<Recognition> start(Prepare prepare, bool partLarge = false)
    {
        auto job = std::make_shared<Job>();
        job->engines = &m_engines;
        job->promise.start();
        QFuture<Recognition> future = job->promise.future();
        m_pool.start([this, job, prepare = std::move(prepare), partLarge]() mutable {
            auto [image, at] = prepare();
            job->at = at;
            if (image.isNull()) {
                job->promise.addResult(Recognition{});
                job->promise.finish();
                return;
            }
            job->grey = greyscale(image, m_pool);
            image = QImage(); // only the greyscale copy is read from here on
            // A full screen in about as many bands as there are workers; a region, sparse and enlarged, at each of
            // its lines, so that its few lines are read side by side and a selected row's bar apart from the rows
            // around it.
            job->cuts =
                partLarge ? bandCuts(job->grey, m_pool.maxThreadCount(), &m_pool) : lineCuts(job->grey, &m_pool);
            const std::size_t bands = job->cuts.size() + 1;
            job->height = job->grey.height();
            job->results.resize(bands);
            job->orders.resize(bands);
            job->largest = partLarge ? largestPart(job->grey.size(), m_pool.maxThreadCount()) : 0;
            job->lines = !partLarge;
            job->workShare = partLarge ? pieceWork(job->grey) / std::max(1, m_pool.maxThreadCount()) : 0;
            job->uncopied = bands;
            job->remaining = bands;
            for (std::size_t band = 1; band < bands; ++band) {
                m_pool.start([this, job, band] { runBand(m_pool, job, band); });
            }
            runBand(m_pool, job, 0);
        });
        return future;
    }

    Engines m_engines; // declared before the pool: deleted once its threads are gone
    QThreadPool m_pool;
};

} // namespace

std::unique_ptr<TextRecognizer> makeTesseractRecognizer(TesseractOptions options)
{
    return std::make_unique<TesseractRecognizer>(std::move(options));
}

} // namespace vantrop::platform
