// On-device text recognition of screen captures.
#pragma once

#include "platform/ocr/RecognizedText.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QThreadPool;

namespace vantrop::platform {

// Recognises the words of images on the recogniser's own worker threads, never on the caller's. Each worker keeps
// one engine, made on its first job and reused. No operation throws: an image without text gives no lines, and a
// missing language file gives RecognitionStatus::noLanguageData.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The words of the image. Tall images are cut into bands (see bandCuts), which are recognised in parallel and
    // merged top to bottom. A box found at image pixels (bx, by, bw, bh) is reported as
    // (x + bx / scale, y + by / scale, bw / scale, bh / scale).
    virtual QFuture<Recognition> recognizeText(QImage image, double x = 0, double scale = 1, double y = 0) = 0;

    // The words inside the rectangle of the capture (see regionCrop), with boxes in the capture's pixels.
    virtual QFuture<Recognition> recognizeRegion(QImage capture, QRectF rect) = 0;
};

// Each worker's engine holds about 13 MiB of its own (its language tables, loaded per engine); four of them take
// about a quarter of a single engine's time on a full screen.
constexpr int defaultMaxThreads = 4;

struct TesseractOptions {
    QString dataPath; // the tessdata folder; empty: Tesseract's own default
    QString language = QStringLiteral("eng");
    int threads = 0; // worker threads; 0: the ideal thread count, at most defaultMaxThreads
};

std::unique_ptr<TextRecognizer> makeTesseractRecognizer(TesseractOptions options = {});

// The part of a capture that a region pass recognises: the rectangle grown by 4 pixels on every side, extended to
// whole pixels and clipped to the image, and the most it is scaled by (up to 2 for small crops, down to 4096 pixels
// on the longer side for large ones; see regionScale). None when the crop is narrower or lower than 4 pixels.
struct RegionCrop {
    QRect crop;
    double factor = 1;
    QSize scaledSize; // crop size times factor, each truncated
};
std::optional<RegionCrop> regionCrop(QSize imageSize, QRectF rect);

// How much a region pass enlarges a greyscale crop (at most `cap`, regionCrop's factor): enough to bring its smaller
// text lines (the lower quartile of the runs of rows with ink, per stripe of 128 columns, from minTextRun to
// maxTextRun rows high) to readableTextRun rows, and not at all where they are that high already; `cap` where no
// line is found.
constexpr int minTextRun = 5;
constexpr int maxTextRun = 96;
constexpr int readableTextRun = 22;
double regionScale(const QImage& grey, double cap);

// Where a greyscale image is cut into about `bands` bands. Where rows are empty near a cut (all pixels alike, borders,
// rules and plain panel grounds aside), the cut is the middle of their run and passes through no text; elsewhere it
// is the row crossing the least text, and each band then also takes `overlap` rows of its neighbour, enough to hold
// whole any text line that crosses the cut; each line is then kept by the band holding its middle. Beyond a clean cut
// each band also reads its neighbour's nearest text line whole, up to the empty row past it (`above` and `below`
// rows; 0 where that line is higher than lineReach or the image ends first), so that the engine sees how the lines
// at its edge continue: a column of short lines (line numbers) cut off is read as one vertical line. A wide run of
// empty rows, at least as high as the lines on both sides (up to lineReach), parts them as an empty line does: a cut
// there reads nothing beyond it, and such a run is taken before a nearer narrow one up to a quarter of a band's
// height from the even cut.
constexpr int bandOverlap = 32;
constexpr int lineReach = 32;
struct BandCut {
    int row = 0;
    int overlap = 0; // 0 or bandOverlap
    int above = 0;   // clean cuts: rows above `row` that the band below reads too
    int below = 0;   // clean cuts: rows from `row` on that the band above reads too

    bool operator==(const BandCut&) const = default;
};
// Ascending; may be fewer than bands - 1. The image is looked over in stripes of columns, on the calling thread and on
// the pool's idle workers.
std::vector<BandCut> bandCuts(const QImage& grey, int bands, QThreadPool* pool = nullptr);

// Where a greyscale image is cut into its text lines, each read on its own: clean cuts (no rows read beyond them) in
// every run of at least minLineGap empty rows, as bandCuts judges them, with a text line above and below it (at least
// minTextRun rows high: not a rule or a border). In the middle of the run, or the row nearest to it on the run's
// ground; where the run's grounds differ by more than 48 shades (a selected row's bar), at the row where the ground
// below begins, and again where it is whole if the edge between them is smoothed over some rows, so that no band
// holds a strip of another ground. Ascending; none for one line or none.
constexpr int minLineGap = 2;
std::vector<BandCut> lineCuts(const QImage& grey, QThreadPool* pool = nullptr);

// Whether each of the two rows of a greyscale image is empty and in a wide run of empty rows, as bandCuts judges them
// (false for a row outside the image). A piece of a band judges so the cut rows within its own columns: where the
// run is wide there, the piece needs not read the line beyond the cut.
std::pair<bool, bool> wideGapsAt(const QImage& grey, int first, int second);

// The middle rows of the wide runs of empty rows (see wideGapsAt) between a greyscale image's text lines, top to
// bottom: where its blocks of text may be parted, no line beyond the cut being needed to read those on either side.
std::vector<int> wideGapRows(const QImage& grey);

// The column ranges [left, right) of a greyscale image that hold anything, parted by runs of at least minColumnGap
// columns whose pixels are all alike top to bottom (the ground between columns of text, a border), or by a border
// (such columns of another shade) with at least borderSide of them on either side. Left to right; none for an empty
// image. Each range is recognised on its own, so that lines of two columns are never taken for one.
constexpr int minColumnGap = 48;
constexpr int borderSide = 8;
struct ColumnRange {
    int left = 0;
    int right = 0;

    bool operator==(const ColumnRange&) const = default;
};
std::vector<ColumnRange> columnRanges(const QImage& grey);

// The columns of text side by side in a greyscale image (a page's or an article's columns): its content parted by
// runs of textColumnGap to minColumnGap columns that are plain top to bottom, where the content on both sides of such a
// run is at least textColumnWidth wide and the image holds at least textColumnLines text lines (runs of rows that are
// not empty, as bandCuts judges them); a narrower stretch (a gutter of line numbers, a bullet, a short label) stays
// with its neighbour across the narrower run. Left to right; one range where there are no such columns, none for an
// empty image.
constexpr int textColumnGap = 12;
constexpr int textColumnWidth = 240;
constexpr int textColumnLines = 3;
std::vector<ColumnRange> textColumns(const QImage& grey);

// Where a greyscale image may be parted although text runs up to the cut: between columns x - 1 and x (`cuts`
// Qt::Vertical; between rows for Qt::Horizontal, alike) where two grounds meet (a dialog over a dimmed page, a pane
// under a tool bar, a rule) along at least 64 rows, and no glyph crosses or comes near the cut: in each row where
// they meet, the edgeSide pixels on one side of it are plain; in every other row, those on both sides are, but where
// a thin rule runs along the row through the cut. Also between two plain columns of other shades (a pane's frame
// beside the ground between panes). Of cuts closer than edgeSide (a rule's two sides), the last. Ascending.
constexpr int edgeSide = 8;
std::vector<int> groundEdgeCuts(const QImage& grey, Qt::Orientation cuts = Qt::Vertical);

// The rows of `part` of a greyscale image, parted from the rest by cuts across (at its top where it starts below the
// image's first row, at its bottom where it ends above the last), without the plain rows along each cut beyond the
// first next to its content: a strip of another ground (a window's ground between a tool bar and a pane) left at a
// part's edge is read by the engine as one long line of nothing, and read again inverted.
QRect withoutEdgeStrips(const QImage& grey, QRect part);

// How long the engine takes over a greyscale piece, in steps between horizontal neighbours that differ by more than
// a ground's spread, in every other row: it grows with the text a piece holds rather than with its pixels (a wide
// band of two words on plain ground takes a fraction of a narrow column of lines).
qsizetype pieceWork(const QImage& grey);

// Whether a greyscale image is one block of text lines: something off its ground, and no border, rule, field or panel
// (no run of 64 alike pixels off the ground, across or down). A part cut out of a screen that is one block is read as
// one: without the text around it, the engine's own layout may take a column beside its lines (line numbers) for a
// column of its own and lose the lines' short words.
bool singleBlock(const QImage& grey);

// Whether the text lines of a greyscale image (its runs of rows that are not empty, as bandCuts judges them) are alike
// in height: the tallest at most twice the lowest. A headline over a byline is not; lines of one size are, whatever
// their letters reach above and below.
bool evenLines(const QImage& grey);

// Whether a greyscale image holds light text on a darker ground: along its rows, what meets its ground (its most
// common shade, give or take 12) is mostly lighter than it. So are a dark theme and a selected row's bar across light
// rows, which the engine's own threshold would take for one dark blob; not a grey panel's dark labels beside its
// white fields.
bool lightOnDark(const QImage& grey);

// The image in greyscale, as QImage::convertToFormat(QImage::Format_Grayscale8) makes it (its colour space
// included), converted in stripes of greyStripeRows rows by the calling thread and those of the pool's workers that
// are idle at once; images with a colour table in one piece.
constexpr int greyStripeRows = 128;
QImage greyscale(const QImage& image, QThreadPool& pool);

// The image's pixels as red, green, blue, alpha bytes (alpha premultiplied), rows top first without padding; empty
// for a null image.
QByteArray rgbaBytes(const QImage& image);

} // namespace vantrop::platform
