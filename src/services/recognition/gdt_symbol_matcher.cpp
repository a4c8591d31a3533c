/*
 * Names the GD&T characteristic drawn in a small image cell by template matching. findInk turns
 * the cell into black-and-white ink with frame borders removed, normalise fits that ink into a 32
 * × 32 mask, and dilate widens a mask by one pixel. similarity scores two masks with a one-pixel
 * tolerance. templates renders each named characteristic with GdtSymbolPainter once and builds its
 * masks the same way. identify keeps each name's best template score and answers only on a clear
 * winner.
 */
#include "services/recognition/gdt_symbol_matcher.h"

#include "models/enums.h"
#include "services/recognition/gdt_symbol_painter.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Each mask therefore holds 1024 cells, and dilate and similarity walk all of them.
constexpr int kSide = 32; // compared at this size, aspect kept

// Ink of an image normalised to kSide × kSide: the ink's bounding square, scaled.
using Mask = std::array<bool, kSide * kSide>;

// gray ends up pure black ink (0) on white (255); left..bottom is the inclusive ink box and count
// its pixel total. The defaults (right = bottom = -1, count 0) mean no ink, which normalise
// rejects.
struct Ink
{
    QImage gray;
    int left = 0, top = 0, right = -1, bottom = -1;
    qsizetype count = 0;
};

// Strictly darker than the threshold is ink; gray must be Grayscale8 and (x, y) inside it.
bool isInk(const QImage &gray, int x, int y, int threshold)
{
    return gray.constScanLine(y)[x] < threshold;
}

// Frame borders run across the whole cell; they are not part of the symbol.
Ink findInk(const QImage &source)
{
    Ink ink;
    ink.gray = source.convertToFormat(QImage::Format_Grayscale8);
    QImage &g = ink.gray;
    const int w = g.width();
    const int h = g.height();
    // Cells under 4 px on either side come back with no ink.
    if (w < 4 || h < 4)
        return ink;
    // Threshold half way between the paper and the darkest ink.
    int darkest = 255, lightest = 0;
    // For example, darkest 20 and lightest 240 give a threshold of 130.
    for (int y = 0; y < h; ++y) {
        const uchar *row = g.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            darkest = std::min<int>(darkest, row[x]);
            lightest = std::max<int>(lightest, row[x]);
        }
    }
    // A spread under 60 levels has no ink to tell from paper.
    if (lightest - darkest < 60)
        return ink; // a blank (or uniformly dark) cell
    const int threshold = (darkest + lightest) / 2;

    // A row or column is a border when more than 90% of it is ink: a 50 px wide row needs 46 dark
    // pixels, and 45 keep it. Both passes read the grey image before it is rewritten, so clearing
    // rows never changes the column counts.
    std::vector<bool> clearRow(size_t(h), false), clearColumn(size_t(w), false);
    for (int y = 0; y < h; ++y) {
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += isInk(g, x, y, threshold);
        clearRow[size_t(y)] = n > 0.9 * w;
    }
    for (int x = 0; x < w; ++x) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            n += isInk(g, x, y, threshold);
        clearColumn[size_t(x)] = n > 0.9 * h;
    }
    // The box starts inverted so the first ink pixel sets every edge; with no ink it stays
    // inverted.
    ink.left = w;
    ink.top = h;
    for (int y = 0; y < h; ++y) {
        uchar *row = g.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // gray is rewritten in place, with border pixels turned white, so normalise copies
            // only symbol ink.
            const bool on = row[x] < threshold && !clearRow[size_t(y)] && !clearColumn[size_t(x)];
            row[x] = on ? 0 : 255;
            if (on) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

std::optional<Mask> normalise(const Ink &ink)
{
    const int w = ink.right - ink.left + 1;
    const int h = ink.bottom - ink.top + 1;
    // Fewer than 8 ink pixels, or a box under 5 px on its longer side (the inverted box of an
    // empty cell included), is too little to compare.
    if (ink.count < 8 || std::max(w, h) < 5)
        return std::nullopt;
    // A 60 × 20 box goes into a 60 px square at offset (0, 20), keeping its proportions before
    // shrinking to 32 × 32.
    const int side = std::max(w, h);
    QImage square(side, side, QImage::Format_Grayscale8);
    square.fill(255);
    {
        QPainter p(&square);
        p.drawImage(
            QPoint((side - w) / 2, (side - h) / 2), ink.gray, QRect(ink.left, ink.top, w, h));
    }
    const QImage small
        = square.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Smooth scaling greys thin strokes, so anything darker than 200 counts as ink, not only
    // black.
    Mask mask {};
    for (int y = 0; y < kSide; ++y) {
        const uchar *row = small.constScanLine(y);
        for (int x = 0; x < kSide; ++x)
            mask[size_t(y * kSide + x)] = row[x] < 200;
    }
    return mask;
}

// A cell is on when it or any of its eight neighbours is on; neighbours outside the mask count as
// off.
Mask dilate(const Mask &m)
{
    Mask out {};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            bool on = false;
            for (int dy = -1; dy <= 1 && !on; ++dy) {
                for (int dx = -1; dx <= 1 && !on; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    on = xx >= 0 && yy >= 0 && xx < kSide && yy < kSide
                        && m[size_t(yy * kSide + xx)];
                }
            }
            out[size_t(y * kSide + x)] = on;
        }
    }
    return out;
}

// How much of each drawing lies on (or next to) the other's ink, as one figure 0..1.
double similarity(const Mask &a, const Mask &dilatedA, const Mask &b, const Mask &dilatedB)
{
    // precision is the share of a's ink lying within one cell of b's ink, recall the reverse;
    // their harmonic mean, for example precision 0.9 and recall 0.6, gives 2 × 0.54 / 1.5 = 0.72.
    // Swapping a and b gives the same figure.
    int inkA = 0, inkB = 0, aNearB = 0, bNearA = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        inkA += a[i];
        inkB += b[i];
        aNearB += a[i] && dilatedB[i];
        bNearA += b[i] && dilatedA[i];
    }
    if (inkA == 0 || inkB == 0)
        return 0;
    const double precision = double(aNearB) / inkA;
    const double recall = double(bNearA) / inkB;
    return precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
}

// A template's dilated mask is kept beside its mask so that matching a cell never dilates
// templates again.
struct Template
{
    QString name;
    Mask mask;
    Mask dilated;
};

// The fourteen characteristics by the names the matcher answers.
const std::array<std::pair<GdtSymbol, QString>, 14> &namedSymbols()
{
    // identifySymbol can return only these enum values; the names must match the strings identify
    // returns.
    static const std::array<std::pair<GdtSymbol, QString>, 14> symbols {{
        {GdtSymbol::straightnessSurface, u"straightness"_s},
        {GdtSymbol::flatnessSurface, u"flatness"_s},
        {GdtSymbol::circularity, u"circularity"_s},
        {GdtSymbol::cylindricity, u"cylindricity"_s},
        {GdtSymbol::parallelism, u"parallelism"_s},
        {GdtSymbol::perpendicularityFeature, u"perpendicularity"_s},
        {GdtSymbol::angularity, u"angularity"_s},
        {GdtSymbol::profileOfLine, u"profile of line"_s},
        {GdtSymbol::profileOfSurface, u"profile of surface"_s},
        {GdtSymbol::position, u"position"_s},
        {GdtSymbol::concentricity, u"concentricity"_s},
        {GdtSymbol::symmetry, u"symmetry"_s},
        {GdtSymbol::runout, u"runout"_s},
        {GdtSymbol::totalRunout, u"total runout"_s},
    }};
    return symbols;
}

const std::vector<Template> &templates()
{
    // Rendered once, on the first call; the function-local static makes that initialisation
    // thread-safe.
    static const std::vector<Template> list = [] {
        const auto &symbols = namedSymbols();
        // Drawn small the strokes are heavy, drawn large they are fine: both are kept, as a
        // cell may come either way. CAD fonts draw the profiles' arcs flatter than ours: those
        // are also kept squat.
        std::vector<Template> out;
        // Two sizes, each with all fourteen symbols plus squat versions of the two profiles, give
        // up to 32 templates.
        for (const int side : {40, 96}) {
            for (const double squat : {1.0, 0.7}) {
                for (const auto &[symbol, name] : symbols) {
                    if (squat < 1 && symbol != GdtSymbol::profileOfLine
                        && symbol != GdtSymbol::profileOfSurface)
                        continue;
                    QImage image(side, side, QImage::Format_Grayscale8);
                    image.fill(255);
                    {
                        QPainter p(&image);
                        GdtSymbolPainter::paint(
                            p, symbol, QRectF(0, 0, side, side * squat), Qt::black);
                    }
                    // A template whose rendering yields no usable ink is left out.
                    if (const std::optional<Mask> mask = normalise(findInk(image)))
                        out.push_back({name, *mask, dilate(*mask)});
                }
            }
        }
        return out;
    }();
    return list;
}

} // namespace

// Bytes that do not decode as an image answer "none".
QString GdtSymbolMatcher::identify(const QByteArray &imageBytes)
{
    QImage image;
    if (!image.loadFromData(imageBytes))
        return u"none"_s;
    return identify(image);
}

std::optional<GdtSymbol> GdtSymbolMatcher::identifySymbol(const QImage &cell)
{
    const QString name = identify(cell);
    // "none" matches no entry, so it gives nullopt.
    for (const auto &[symbol, symbolName] : namedSymbols()) {
        if (symbolName == name)
            return symbol;
    }
    return std::nullopt;
}

QString GdtSymbolMatcher::identify(const QImage &cell)
{
    if (cell.isNull())
        return u"none"_s;
    const std::optional<Mask> mask = normalise(findInk(cell));
    if (!mask)
        return u"none"_s;
    const Mask dilated = dilate(*mask);
    // The hash starts each name at 0, so each name keeps the best score among its templates.
    QHash<QString, double> scores;
    for (const Template &t : templates()) {
        double &score = scores[t.name];
        score = std::max(score, similarity(*mask, dilated, t.mask, t.dilated));
    }
    // Equal best scores leave second equal to best, so an exact tie always ends as "none". For
    // example, best 0.86 and second 0.81 differ by only 0.05, which is under the required 0.08, so
    // that also answers "none".
    double best = 0, second = 0;
    QString bestName;
    for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
        if (it.value() > best) {
            second = best;
            best = it.value();
            bestName = it.key();
        } else if (it.value() > second) {
            second = it.value();
        }
    }
    // A wrong symbol on an inspection record is worse than none: the inspector sets it.
    if (best < 0.8 || best - second < 0.08)
        return u"none"_s;
    return bestName;
}

} // namespace markora
