#include "services/recognition/tesseract_engine.h"

#include "common/logging.h"
#include "services/recognition/drawing_units.h"
#include "services/recognition/gdt_catalogue.h"
#include "services/recognition/gdt_symbol_matcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QRegularExpression>
#include <QTransform>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <ctime>
#endif

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

#if defined(__GNUC__)
// The engine's library is built with OpenMP and would spread one page over every core; the
// machine is shared with the interface, so each engine works on its own thread alone.
// Its line recogniser asks for four threads by name in each parallel section, which the
// thread count does not cap: with no parallel level allowed every section runs on the
// calling thread (measured: the same readings in a quarter of the processor time, the rest
// went to threads waking and waiting on each other).
extern "C" void omp_set_num_threads(int) __attribute__((weak));
extern "C" void omp_set_max_active_levels(int) __attribute__((weak));
#endif

namespace markora {

namespace {

// Where the English model may be: beside the program (a Windows installation ships it there),
// the TESSDATA_PREFIX the user set, or the library's own default.
QList<QByteArray> dataFolders()
{
    QList<QByteArray> folders;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u"/tessdata"_s;
        if (QFileInfo::exists(beside + u"/eng.traineddata"_s))
            folders.append(QDir::toNativeSeparators(beside).toLocal8Bit());
    }
    folders.append(QByteArray()); // the library's default and TESSDATA_PREFIX
    for (const char *known : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tessdata"}) {
        if (QFileInfo::exists(QString::fromLatin1(known) + u"/eng.traineddata"_s))
            folders.append(QByteArray(known));
    }
    return folders;
}

struct EngineDeleter
{
    void operator()(tesseract::TessBaseAPI *api) const
    {
        api->End();
        delete api;
    }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;

// Drawings hold numbers, symbols and a few words: the word lists would "correct" 0.05 into
// a word, so they stay unloaded.
Engine makeEngine()
{
    const std::vector<std::string> names {"load_system_dawg", "load_freq_dawg", "load_punc_dawg",
        "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"};
    const std::vector<std::string> values(names.size(), "0");
    for (const QByteArray &folder : dataFolders()) {
        Engine api(new tesseract::TessBaseAPI);
        const char *path = folder.isEmpty() ? nullptr : folder.constData();
        if (api->Init(path, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false)
            == 0) {
            api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
            api->SetVariable("user_defined_dpi", "200");
            // Drawings are dark on light: retrying every doubtful line as light on dark costs
            // time on the line art and finds nothing.
            api->SetVariable("tessedit_do_invert", "0");
            return api;
        }
    }
    qCWarning(lcRecognition) << "OCR engine: English language data not found";
    return nullptr;
}

tesseract::TessBaseAPI *threadEngine()
{
    // One engine per thread, never shared: the library's engine is not reentrant.
    thread_local Engine engine = [] {
#if defined(__GNUC__)
        if (omp_set_num_threads)
            omp_set_num_threads(1);
        if (omp_set_max_active_levels)
            omp_set_max_active_levels(0);
#endif
        return makeEngine();
    }();
    return engine.get();
}

// Watches one page's limits. The engine asks it between words (through its progress
// monitor), the page asks it between passes and frames; the first limit hit is kept as the
// reason the page stopped.
class PageRun final
{
public:
    explicit PageRun(const OcrLimits &limits)
        : m_limits(limits)
        , m_start(now())
    {
    }

    bool mustStop()
    {
        if (m_stop != OcrPage::Stop::none)
            return true;
        if (m_limits.cancelled && m_limits.cancelled->load(std::memory_order_relaxed))
            m_stop = OcrPage::Stop::cancelled;
        else if (m_limits.deadline && std::chrono::steady_clock::now() >= *m_limits.deadline)
            m_stop = OcrPage::Stop::deadline;
        else if (used() >= m_limits.budget)
            m_stop = OcrPage::Stop::budget;
        return m_stop != OcrPage::Stop::none;
    }

    OcrPage::Stop stopped() const { return m_stop; }

    std::chrono::milliseconds used() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now() - m_start);
    }

    // Recognises the image set on `api` under this page's limits; false when it stopped.
    bool recognize(tesseract::TessBaseAPI &api)
    {
        if (mustStop())
            return false;
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void *run, int) { return static_cast<PageRun *>(run)->mustStop(); };
        monitor.cancel_this = this;
        if (m_limits.deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *m_limits.deadline - std::chrono::steady_clock::now());
            monitor.set_deadline_msecs(int32_t(std::max<qint64>(1, left.count())));
        }
        const bool done = api.Recognize(&monitor) == 0;
        // The engine gives up on its own deadline without asking the cancel function.
        if (!done && m_stop == OcrPage::Stop::none && m_limits.deadline
            && std::chrono::steady_clock::now() >= *m_limits.deadline)
            m_stop = OcrPage::Stop::deadline;
        return done && !mustStop();
    }

private:
    std::chrono::nanoseconds now() const
    {
        return m_limits.processorTime ? m_limits.processorTime()
                                      : TesseractEngine::threadProcessorTime();
    }

    const OcrLimits &m_limits;
    std::chrono::nanoseconds m_start;
    OcrPage::Stop m_stop = OcrPage::Stop::none;
};

struct Reading
{
    QString text;
    double confidence = 0;
    std::array<QPointF, 4> points {}; // pixels of the unturned image
    QRectF box; // the points' bounding box
    bool vertical = false; // read in a pass turned a quarter
    bool slanted = false; // read in a pass along a plane of a 3D view
    QSizeF sizeAsRead; // the line's box in the turned image
    int rows = 1; // lines of text in it (a stack joined to its callout)
    QList<TesseractEngine::CharacterEvidence> evidence; // per character of the text, or none
};

constexpr uchar kDark = 160;

// A level stroke as traced: the column it starts at and the row it runs on at each column.
struct LevelRun
{
    int x0 = 0;
    std::vector<int> rows;
    int x1() const { return x0 + int(rows.size()); }
    int length() const { return int(rows.size()); }
    int y0() const { return rows.front(); }
    int rowAt(int x) const { return rows[size_t(std::clamp(x - x0, 0, length() - 1))]; }
    int rise() const { return rows.back() - rows.front(); }
};

// The level strokes of `minRun` columns and more. A line that a shear or a turn straightened
// is level only on average: it steps a row up or down every so many columns (a 3D view is
// seldom drawn at exactly the angle its pass levels). The trace follows such steps, at most
// one in eight columns and one row in twenty-five overall, so that a long line stays one run
// while strokes of letters and slanted edges do not.
QList<LevelRun> levelRuns(const QImage &gray, int minRun)
{
    const int w = gray.width();
    const int h = gray.height();
    const auto dark
        = [&gray, h](int x, int y) { return y >= 0 && y < h && gray.constScanLine(y)[x] < kDark; };
    std::vector<uchar> used(size_t(w) * size_t(h), 0);
    QList<LevelRun> runs;
    LevelRun run;
    for (int y = 0; y < h; ++y) {
        const uchar *row = gray.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (row[x] >= kDark || (x > 0 && row[x - 1] < kDark)
                || used[size_t(y) * size_t(w) + size_t(x)])
                continue;
            run.x0 = x;
            run.rows.assign(1, y);
            int cy = y, sinceStep = 8, lastStep = 1;
            for (int nx = x + 1; nx < w; ++nx) {
                if (!dark(nx, cy)) {
                    if (sinceStep < 8)
                        break;
                    if (dark(nx, cy + lastStep))
                        cy += lastStep;
                    else if (dark(nx, cy - lastStep))
                        cy -= lastStep, lastStep = -lastStep;
                    else
                        break;
                    sinceStep = 0;
                }
                ++sinceStep;
                run.rows.push_back(cy);
            }
            if (run.length() < minRun || std::abs(run.rise()) > run.length() / 25 + 1)
                continue;
            for (int i = 0; i < run.length(); ++i)
                used[size_t(run.rows[size_t(i)]) * size_t(w) + size_t(x + i)] = 1;
            runs.append(run);
        }
    }
    return runs;
}

// Frame borders, leaders and dimension lines touch the text they frame or point at, and the
// engine then reads the strokes as characters ("[@[Z015/E/A/B/") or takes the whole frame
// for a picture. Long straight runs of dark pixels across or down the image are no
// character's: they are erased, so that the texts come apart. A pass turned along slanted
// line art straightens its lines too, so each pass's image is cleaned on its own. `level`
// holds the image's level lines of `minRun` columns and more.
QImage withoutLongLines(const QImage &gray, int minRun, const QList<LevelRun> &level)
{
    if (minRun <= 0)
        return gray;
    const int w = gray.width();
    const int h = gray.height();
    std::vector<uchar> erase(size_t(w) * size_t(h), 0);
    for (const LevelRun &run : level) {
        for (int i = 0; i < run.length(); ++i) {
            const int y = run.rows[size_t(i)];
            const int x = run.x0 + i;
            // The trace keeps to one row of a stroke that may be two or three thick.
            for (int k = std::max(0, y - 1); k <= std::min(h - 1, y + 1); ++k) {
                if (gray.constScanLine(k)[x] < kDark)
                    erase[size_t(k) * size_t(w) + size_t(x)] = 1;
            }
        }
    }
    std::vector<int> runStart(size_t(w), 0);
    for (int y = 0; y <= h; ++y) {
        const uchar *row = y < h ? gray.constScanLine(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            if (row && row[x] < kDark)
                continue;
            if (y - runStart[size_t(x)] >= minRun) {
                for (int k = runStart[size_t(x)]; k < y; ++k)
                    erase[size_t(k) * size_t(w) + size_t(x)] = 1;
            }
            runStart[size_t(x)] = y + 1;
        }
    }
    QImage clean = gray.copy();
    for (int y = 0; y < h; ++y) {
        uchar *row = clean.scanLine(y);
        const uchar *marks = erase.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            if (marks[x])
                row[x] = 255;
        }
    }
    return clean;
}

double overlapOfSmaller(const QRectF &a, const QRectF &b);

struct FrameReading
{
    QString text;
    double confidence = 0;
    QRect box;
};

// Whether the first glyph of a cell is the diameter sign, which the engine reads as a G, D,
// B, 9, 2 or @: a ring crossed by a stroke that reaches out of it at the lower left and the
// upper right, so that of the four corners of the glyph's box only those two hold ink (an O
// or a G holds none, B and D hold both left ones, 2 both lower ones), and through its middle.
bool leadsWithDiameterSign(const QImage &cell)
{
    // The sign is drawn thinner than the figures: its smoothed ring is lighter.
    constexpr uchar kFaint = 200;
    const int w = cell.width();
    const int h = cell.height();
    const auto inkInColumn = [&cell, h](int x) {
        for (int y = 0; y < h; ++y) {
            if (cell.constScanLine(y)[x] < kFaint)
                return true;
        }
        return false;
    };
    // The glyph: the columns from the first ink to the first blank column after it.
    int left = 0;
    while (left < w && !inkInColumn(left))
        ++left;
    int right = left;
    while (right < w && inkInColumn(right))
        ++right;
    if (left >= w)
        return false;
    QRect box;
    for (int y = 0; y < h; ++y) {
        for (int x = left; x < right; ++x) {
            if (cell.constScanLine(y)[x] < kFaint)
                box |= QRect(x, y, 1, 1);
        }
    }
    if (box.height() < 12 || box.width() < 0.5 * box.height() || box.width() > 1.5 * box.height())
        return false;
    const int cw = std::max(2, box.width() / 5), ch = std::max(2, box.height() / 5);
    const auto corner = [&](bool atRight, bool atBottom) {
        const int x0 = atRight ? box.right() - cw + 1 : box.left();
        const int y0 = atBottom ? box.bottom() - ch + 1 : box.top();
        for (int y = y0; y < y0 + ch; ++y) {
            for (int x = x0; x < x0 + cw; ++x) {
                if (cell.constScanLine(y)[x] < kFaint)
                    return true;
            }
        }
        return false;
    };
    // The stroke crosses the ring's middle, where a leaning 0 is hollow.
    bool crossed = false;
    const QPoint middle = box.center();
    for (int y = middle.y() - ch / 2; y <= middle.y() + ch / 2 && !crossed; ++y) {
        for (int x = middle.x() - cw / 2; x <= middle.x() + cw / 2; ++x)
            crossed = crossed || cell.constScanLine(y)[x] < kFaint;
    }
    return crossed && corner(false, true) && corner(true, false) && !corner(false, false)
        && !corner(true, true);
}

// Whether a glyph holds the diameter sign's two hollows: a ring cut by a stroke across it
// encloses two pockets of paper, one at the upper left and one at the lower right (an 8 or a
// B stacks its two straight up, a 9, 6, 0 or O has one). The ink is parted from the paper
// halfway between the darkest pixel and the paper's shade, so a faint or a blurred sign
// keeps its hollows. With `strokeOut`, the stroke must also reach out of the ring, as it does
// not in a zero slashed inside its ring.
bool holdsDiameterHollows(const QImage &glyph, bool strokeOut)
{
    const int w = glyph.width(), h = glyph.height();
    if (w < 8 || h < 12)
        return false;
    int darkest = 255;
    QList<int> edge;
    for (int y = 0; y < h; ++y) {
        const uchar *row = glyph.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            darkest = std::min<int>(darkest, row[x]);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                edge.append(row[x]);
        }
    }
    std::nth_element(edge.begin(), edge.begin() + edge.size() / 2, edge.end());
    const int paper = edge[edge.size() / 2];
    if (paper - darkest < 60)
        return false;
    const int threshold = (paper + darkest) / 2;
    // Paper reachable from the border is outside; what is left of the paper is hollows.
    std::vector<int> label(size_t(w) * size_t(h), 0); // 0 unvisited paper, -1 ink or outside
    const auto isInk = [&](int x, int y) { return glyph.constScanLine(y)[x] < threshold; };
    std::vector<std::pair<int, int>> stack;
    const auto fill = [&](int x0, int y0, int mark, QPointF &sum, int &area) {
        stack.assign(1, {x0, y0});
        label[size_t(y0) * size_t(w) + size_t(x0)] = mark;
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            sum += QPointF(x, y);
            ++area;
            for (const auto &[dx, dy] :
                {std::pair(1, 0), std::pair(-1, 0), std::pair(0, 1), std::pair(0, -1)}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                int &l = label[size_t(ny) * size_t(w) + size_t(nx)];
                if (l == 0 && !isInk(nx, ny)) {
                    l = mark;
                    stack.push_back({nx, ny});
                }
            }
        }
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (isInk(x, y))
                label[size_t(y) * size_t(w) + size_t(x)] = -1;
        }
    }
    QPointF unused;
    int unusedArea = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1)
                && label[size_t(y) * size_t(w) + size_t(x)] == 0)
                fill(x, y, -2, unused, unusedArea);
        }
    }
    struct Hollow
    {
        QPointF centre;
        int area;
    };
    QList<Hollow> hollows;
    const int minArea = std::max(3, w * h / 150);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (label[size_t(y) * size_t(w) + size_t(x)] != 0)
                continue;
            QPointF sum;
            int area = 0;
            fill(x, y, 1, sum, area);
            if (area >= minArea)
                hollows.append({sum / area, area});
        }
    }
    if (hollows.size() != 2)
        return false;
    const Hollow &a = hollows[0].centre.y() < hollows[1].centre.y() ? hollows[0] : hollows[1];
    const Hollow &b = &a == &hollows[0] ? hollows[1] : hollows[0];
    // The upper one lies left of the lower one (an 8 stacks them straight, or leaning the
    // other way when set in italics), and the two are of a size, as halves of one ring are.
    if (b.centre.x() - a.centre.x() < std::max(1.5, 0.07 * w)
        || b.centre.y() - a.centre.y() < 0.12 * h
        || std::min(a.area, b.area) * 3 < std::max(a.area, b.area))
        return false;
    if (!strokeOut)
        return true;
    // The stroke reaches out of the ring at the lower left, where a ring leaves its box empty.
    QRect ink;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (isInk(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    const int cw = std::max(2, ink.width() / 6), ch = std::max(2, ink.height() / 6);
    for (int y = ink.bottom() - ch + 1; y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x < ink.left() + cw; ++x) {
            if (isInk(x, y))
                return true;
        }
    }
    return false;
}

// The shade that parts ink from paper in a glyph's cut-out, halfway between its darkest and
// its lightest pixel; none when the cut-out is too small to judge or holds no clear stroke.
std::optional<int> inkThreshold(const QImage &glyph)
{
    const int w = glyph.width(), h = glyph.height();
    if (w < 6 || h < 10)
        return std::nullopt;
    int darkest = 255, paper = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            darkest = std::min<int>(darkest, glyph.constScanLine(y)[x]);
            paper = std::max<int>(paper, glyph.constScanLine(y)[x]);
        }
    }
    if (paper - darkest < 60)
        return std::nullopt;
    return (paper + darkest) / 2;
}

// Whether a glyph ends in a level bar across most of its width at its foot: the plus-minus
// sign's, parted by paper from the strokes above it (`detached`; a 4 stands on its stem
// alone), or the depth sign's, which its arrow touches (a V ends in a point).
bool endsInBar(const QImage &glyph, bool detached)
{
    const int w = glyph.width(), h = glyph.height();
    const std::optional<int> parting = inkThreshold(glyph);
    if (!parting)
        return false;
    const int threshold = *parting;
    QList<int> inkPerRow(h, 0);
    QRect ink;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (glyph.constScanLine(y)[x] < threshold) {
                ++inkPerRow[y];
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    if (ink.height() < 8)
        return false;
    // From the foot up: the bar's rows, then at least one blank row, then the rest.
    int y = ink.bottom();
    int barRows = 0;
    while (y >= ink.top() && inkPerRow[y] * 100 >= ink.width() * 65) {
        ++barRows;
        --y;
    }
    if (barRows == 0 || barRows * 4 > ink.height())
        return false;
    if (!detached)
        return y > ink.top() + ink.height() / 2;
    int blank = 0;
    while (y >= ink.top() && inkPerRow[y] == 0) {
        ++blank;
        --y;
    }
    return blank >= 1 && y > ink.top() + ink.height() / 3;
}

// Whether a glyph read as a V is the depth sign: an arrow hanging from a level bar by a stem
// down its middle. The bar spans most of the glyph's width in its top rows and the stem
// inks the middle columns from the bar to the arrow's point; a V is open between its arms
// there, and inks its middle only near its point.
bool hangsFromBar(const QImage &glyph)
{
    const int w = glyph.width(), h = glyph.height();
    const std::optional<int> parting = inkThreshold(glyph);
    if (!parting)
        return false;
    const int threshold = *parting;
    const auto isInk = [&](int x, int y) { return glyph.constScanLine(y)[x] < threshold; };
    QRect ink;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (isInk(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    if (ink.height() < 10 || ink.width() < 5)
        return false;
    bool bar = false;
    for (int y = ink.top(); y <= ink.top() + ink.height() / 4 && !bar; ++y) {
        int run = 0, longest = 0;
        for (int x = ink.left(); x <= ink.right(); ++x) {
            run = isInk(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        bar = longest * 100 >= ink.width() * 65;
    }
    if (!bar)
        return false;
    // Rows through the glyph's middle columns that hold ink: the stem's, all the way down.
    const int from = ink.center().x() - std::max(1, ink.width() / 6);
    const int to = ink.center().x() + std::max(1, ink.width() / 6);
    int inked = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        bool any = false;
        for (int x = from; x <= to && !any; ++x)
            any = isInk(x, y);
        inked += any ? 1 : 0;
    }
    return inked * 100 >= ink.height() * 90;
}

// Feature control frames: a row of cells between two long level lines of the same length,
// parted by full-height strokes. Read whole, the engine takes the cell strokes for
// characters ("[@[Z015/E/A/B/"); each cell is read alone instead, the symbol cell by the
// symbol matcher, and the frame's text is composed as the parser reads it ("⊕ Ø0.1 Ⓜ A B").
QList<FrameReading> readFrames(
    tesseract::TessBaseAPI &api, const QImage &gray, QList<LevelRun> runs, PageRun &run)
{
    const int w = gray.width();
    // The top row of each long level line (the rows below it in a thick stroke repeat it).
    runs.removeIf([&gray](const LevelRun &run) {
        const auto lightAbove = [&gray, &run](int x) {
            const int y = run.rowAt(x) - 1;
            return y < 0 || gray.constScanLine(y)[x] >= kDark;
        };
        return !lightAbove(run.x0 + run.length() / 2) && !lightAbove(run.x0 + 2);
    });
    std::stable_sort(runs.begin(), runs.end(),
        [](const LevelRun &a, const LevelRun &b) { return a.y0() < b.y0(); });
    QList<FrameReading> frames;
    // A frame lettered on a plane of a 3D view stays sheared after its pass turns its lines
    // level: its dividers lean a third of a quarter either way.
    const double lean = std::tan(M_PI / 6);
    // A divider runs from line to line; the upright of a symbol (⊕, ⊥) or of a letter inside a
    // cell is as tall as most of the cell but stops short of the lines.
    const auto darkAlong = [&gray, w](int x, double shear, int top, int bottom) {
        int dark = 0, nearTop = 0, nearBottom = 0;
        for (int y = top; y < bottom; ++y) {
            const int sx = x + int(std::lround(shear * (y - top)));
            if (sx < 0 || sx >= w || y < 0 || y >= gray.height()
                || gray.constScanLine(y)[sx] >= kDark)
                continue;
            ++dark;
            nearTop += y < top + 4 ? 1 : 0;
            nearBottom += y >= bottom - 4 ? 1 : 0;
        }
        return dark >= (bottom - top) * 88 / 100 && nearTop >= 3 && nearBottom >= 3;
    };
    // The cell between columns left and right of the row under `top` (height rows tall),
    // cut out upright, unsheared and level, on a white margin.
    const auto cutCell
        = [&gray, w](const LevelRun &top, int height, double shear, int left, int right) {
              const int cellTop = top.y0() + 5, cellBottom = top.y0() + height - 4;
              QImage cell(right - left + 20, cellBottom - cellTop + 20, QImage::Format_Grayscale8);
              cell.fill(255);
              for (int y = cellTop; y < cellBottom; ++y) {
                  uchar *dst = cell.scanLine(y - cellTop + 10) + 10;
                  const int offset = int(std::lround(shear * (y - top.y0())));
                  for (int x = left; x < right; ++x) {
                      const int sx = x + offset;
                      const int sy = y + top.rowAt(sx) - top.y0();
                      dst[x - left] = sx >= 0 && sx < w && sy >= 0 && sy < gray.height()
                          ? gray.constScanLine(sy)[sx]
                          : 255;
                  }
              }
              return cell;
          };
    const auto inner
        = [](const QImage &cell) { return cell.copy(8, 8, cell.width() - 16, cell.height() - 16); };
    // The cell dividers of the row under `top` between columns from and to, each a run of
    // dark strokes, placed where they meet the top.
    const auto findDividers
        = [&darkAlong](const LevelRun &top, int height, double shear, int from, int to) {
              QList<std::pair<int, int>> dividers;
              for (int x = from - 2; x <= to + 2; ++x) {
                  const int y = top.rowAt(x) + 1;
                  if (!darkAlong(x + int(std::lround(shear * 1)), shear, y, y + height - 2))
                      continue;
                  if (!dividers.isEmpty() && dividers.last().second >= x - 1)
                      dividers.last().second = x;
                  else
                      dividers.append({x, x});
              }
              return dividers;
          };
    // The texts of a row's cells after its symbol (from the divider `first` on), composed as
    // the parser reads a frame; empty when no cell reads.
    const auto readCells
        = [&](const LevelRun &top, int height, double shear,
              const QList<std::pair<int, int>> &dividers, qsizetype first, double &confidence) {
              QStringList parts;
              int read = 0;
              confidence = 0;
              for (qsizetype c = first; c + 1 < dividers.size(); ++c) {
                  const int left = dividers[c].second + 3;
                  const int right = dividers[c + 1].first - 3;
                  if (right - left < 6)
                      continue;
                  const QImage cell = cutCell(top, height, shear, left, right);
                  api.SetImage(
                      cell.constBits(), cell.width(), cell.height(), 1, int(cell.bytesPerLine()));
                  const std::unique_ptr<char[]> raw(api.GetUTF8Text());
                  QString text = raw ? QString::fromUtf8(raw.get()).simplified() : QString();
                  text.remove(u' ');
                  // A divider the search missed is read as a stroke between two cells' texts.
                  text.replace(u'|', u' ');
                  text = text.simplified();
                  if (text.isEmpty())
                      continue;
                  confidence += api.MeanTextConf() / 100.0;
                  ++read;
                  // A material modifier read as its letter in brackets.
                  static const QRegularExpression modifier(u"[(\\[{]([MLS])[)\\]}]"_s);
                  text.replace(modifier, u" (\\1)"_s);
                  text.replace(u"(M)"_s, u"\u24C2"_s);
                  text.replace(u"(L)"_s, u"\u24C1"_s);
                  text.replace(u"(S)"_s, u"\u24C8"_s);
                  // A datum letter alone in its cell is read doubled in two cases ("Cc"), or in
                  // the lower case its shape shares ("c").
                  if (text.size() == 2 && text[0].isUpper() && text[1] == text[0].toLower())
                      text.truncate(1);
                  if (text.size() == 1 && text[0].isLetter())
                      text = text.toUpper();
                  // The diameter sign before a tolerance, read as a letter or a digit.
                  if (parts.isEmpty() && !text.startsWith(u'\u00D8')
                      && leadsWithDiameterSign(inner(cell))) {
                      static const QRegularExpression misread(u"^(?:[^\\d.]{1,2}|\\d(?=[\\d.]))"_s);
                      text.replace(misread, u"\u00D8"_s);
                  }
                  parts.append(TesseractEngine::repairReading(text));
              }
              if (read > 0)
                  confidence /= read;
              return parts;
          };
    const auto boxOf = [](const LevelRun &a, const LevelRun &b) {
        const auto [aTop, aBottom] = std::minmax_element(a.rows.begin(), a.rows.end());
        const auto [bTop, bBottom] = std::minmax_element(b.rows.begin(), b.rows.end());
        return QRect(QPoint(std::min(a.x0, b.x0), std::min(*aTop, *bTop)),
            QPoint(std::max(a.x1(), b.x1()), std::max(*aBottom, *bBottom)));
    };
    // Frames stacked on one another share a line; they do not overlap.
    const auto taken = [&frames](const QRect &box) {
        return std::any_of(frames.begin(), frames.end(), [&box](const FrameReading &f) {
            const QRect common = f.box.intersected(box);
            return common.height() > 6 && common.width() > 6;
        });
    };
    const int savedMode = api.GetPageSegMode();
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    for (qsizetype i = 0; i < runs.size() && !run.mustStop(); ++i) {
        const LevelRun &a = runs[i];
        for (qsizetype j = i + 1; j < runs.size(); ++j) {
            const LevelRun &b = runs[j];
            const int height = b.y0() - a.y0();
            if (height > 90)
                break;
            if (height < 24 || std::abs(a.rise() - b.rise()) > 3)
                continue;
            // A composite frame: its symbol cell spans two rows, so the line under the first
            // row starts at the symbol cell's right side and ends with the top line; a line
            // from the frame's left side closes the second row, which may be shorter.
            if (height <= 60 && std::abs(a.x1() - b.x1()) <= 6 && b.x0 - a.x0 >= 20
                && b.x0 - a.x0 <= 3 * height) {
                const auto closes = [&](const LevelRun &c) {
                    return std::abs(c.y0() - b.y0() - height) <= 8 && std::abs(c.x0 - a.x0) <= 6
                        && c.x1() > b.x0 + 20 && c.x1() <= a.x1() + 6;
                };
                const auto closing = std::find_if(runs.begin() + j + 1, runs.end(), closes);
                // Without a closing line, a plain frame whose bottom line a leader's joint
                // broke: it ends where the top line ends (tried below).
                if (closing == runs.end() && std::abs(a.x1() - b.x1()) > 6)
                    continue;
                if (closing != runs.end()) {
                    const LevelRun &c = *closing;
                    const QRect box = boxOf(a, c);
                    if (taken(box))
                        break;
                    const QList<std::pair<int, int>> upper
                        = findDividers(a, height, 0, a.x0, a.x1());
                    const QList<std::pair<int, int>> lower
                        = findDividers(b, c.y0() - b.y0(), 0, b.x0, c.x1());
                    if (upper.size() < 3 || upper.first().first > a.x0 + 4
                        || upper.last().second < a.x1() - 5 || std::abs(upper[1].first - b.x0) > 6
                        || lower.size() < 2 || lower.last().second < c.x1() - 5)
                        continue;
                    const std::optional<GdtSymbol> symbol = GdtSymbolMatcher::identifySymbol(inner(
                        cutCell(a, c.y0() - a.y0(), 0, upper[0].second + 3, upper[1].first - 3)));
                    if (!symbol)
                        continue;
                    const QString glyph = GdtCatalogue::glyph(*symbol);
                    double upperConfidence = 0, lowerConfidence = 0;
                    const QStringList upperParts
                        = readCells(a, height, 0, upper, 1, upperConfidence);
                    const QStringList lowerParts
                        = readCells(b, c.y0() - b.y0(), 0, lower, 0, lowerConfidence);
                    if (upperParts.isEmpty() || lowerParts.isEmpty())
                        continue;
                    qCDebug(lcRecognition)
                        << "OCR composite frame" << glyph << upperParts << lowerParts << box;
                    frames.append(
                        {glyph + u' ' + upperParts.join(u' '), upperConfidence, boxOf(a, b)});
                    frames.append(
                        {glyph + u' ' + lowerParts.join(u' '), lowerConfidence, boxOf(b, c)});
                    frames.last().box.setLeft(box.left());
                    break;
                }
            }
            double shear = 2;
            for (const double s : {0.0, lean, -lean}) {
                if (std::abs(double(b.x0 - a.x0) - s * height) <= 5)
                    shear = s;
            }
            // Level lines that end together, the lower one starting later: a bottom line
            // broken where a leader meets it.
            if (shear > 1 && b.x0 > a.x0 && std::abs(a.x1() - b.x1()) <= 6)
                shear = 0;
            if (shear > 1)
                continue;
            // A frame stacked on a longer or a shorter one shares its line with it: the frame
            // ends with the shorter of its two lines (upright frames only).
            const int end = shear == 0 ? std::min(a.x1(), b.x1()) : a.x1();
            if (std::abs(a.length() - b.length()) > 6 && (shear != 0 || end - a.x0 < 2 * height))
                continue;
            QRect box = boxOf(a, b);
            box.setRight(end);
            if (taken(box))
                break;
            const QList<std::pair<int, int>> dividers = findDividers(a, height, shear, a.x0, end);
            if (dividers.size() < 3 || dividers.first().first > a.x0 + 4
                || dividers.last().second < end - 5 || dividers.last().first > end + 4)
                continue;
            const std::optional<GdtSymbol> symbol = GdtSymbolMatcher::identifySymbol(
                inner(cutCell(a, height, shear, dividers[0].second + 3, dividers[1].first - 3)));
            if (!symbol)
                continue;
            double confidence = 0;
            const QStringList parts = readCells(a, height, shear, dividers, 1, confidence);
            if (parts.isEmpty())
                continue;
            qCDebug(lcRecognition)
                << "OCR frame" << GdtCatalogue::glyph(*symbol) << parts << shear << box;
            // A leaning frame's cells are cut out leaning the other way; the pass that squares
            // the frame reads them better, where there is one.
            frames.append({GdtCatalogue::glyph(*symbol) + u' ' + parts.join(u' '),
                shear == 0 ? confidence : 0.8 * confidence, box});
            break;
        }
    }
    api.SetPageSegMode(tesseract::PageSegMode(savedMode));
    return frames;
}

// The size a callout line leads with: a count, up to three signs ("Ø", "R", "M", a misread
// sign), then the number.
const QRegularExpression &leadingSizePattern()
{
    static const QRegularExpression pattern(
        u"^(?:\\d{1,3}\\s?[xX]\\s*)?[^\\d\\s.,+\\-±]{0,3}\\s?\\d*[.,]?\\d+"_s);
    return pattern;
}

// The right edge, the foot and the figure height of the size a line leads with (a rectangle
// from its figures' top to their foot, ending at the size's last character).
std::optional<QRect> leadingSize(const QString &text, const QList<QRect> &boxes)
{
    const QRegularExpressionMatch m = leadingSizePattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qsizetype end = m.capturedEnd();
    // The figures of the number itself, after any count and sign.
    qsizetype start = end;
    while (start > 0
        && (text[start - 1].isDigit() || text[start - 1] == u'.' || text[start - 1] == u','))
        --start;
    QList<int> tops, bottoms;
    int right = -1;
    for (qsizetype i = start; i < end && i < boxes.size(); ++i) {
        if (boxes[i].isEmpty())
            continue;
        right = std::max(right, boxes[i].right());
        if (text[i].isDigit()) {
            tops.append(boxes[i].top());
            bottoms.append(boxes[i].bottom());
        }
    }
    if (tops.isEmpty() || right < 0)
        return std::nullopt;
    std::sort(tops.begin(), tops.end());
    std::sort(bottoms.begin(), bottoms.end());
    const int top = tops[tops.size() / 2];
    const int foot = bottoms[bottoms.size() / 2];
    if (foot - top < 8)
        return std::nullopt;
    return QRect(
        QPoint(boxes[start].isEmpty() ? right : boxes[start].left(), top), QPoint(right, foot));
}

struct StackedDeviations
{
    QString upper;
    QString lower;
    QRect box;
};

// Two rows of ink right of `size` (a size's figures as drawn), one over the other, each no
// taller than the size's figures, together about as high as the size and centred on it: the
// rows are read one at a time; both must read as deviations ("+0.1" or "0" over "-0.2" or
// "0"), else there is no stack.
std::optional<StackedDeviations> readStack(
    tesseract::TessBaseAPI &api, const QImage &image, const QRect &size, PageRun &run)
{
    const int h = size.height();
    const int top = std::max(0, size.top() - h);
    const int bottom = std::min(image.height() - 1, size.bottom() + h);
    const auto inkInColumn = [&](int x) {
        int ink = 0;
        for (int y = top; y <= bottom; ++y)
            ink += image.constScanLine(y)[x] < kDark ? 1 : 0;
        return ink;
    };
    // The stack starts within a figure's width or so of the size and ends at a gap of about
    // a figure's width.
    // The engine's box may leave the last figure's smoothed edge out.
    int x = size.right() + 1 + std::max(2, h / 10);
    const int firstReach = std::min(image.width(), x + h * 12 / 10);
    while (x < firstReach && inkInColumn(x) == 0)
        ++x;
    if (x >= firstReach)
        return std::nullopt;
    const int left = x;
    int right = left, blank = 0;
    const int lastReach = std::min(image.width(), left + 8 * h);
    for (; x < lastReach && blank < h * 7 / 10; ++x) {
        if (inkInColumn(x) > 0) {
            right = x;
            blank = 0;
        } else {
            ++blank;
        }
    }
    if (right - left < h)
        return std::nullopt;
    // The rows of ink within those columns.
    QList<std::pair<int, int>> rows;
    for (int y = top; y <= bottom; ++y) {
        const uchar *line = image.constScanLine(y);
        int ink = 0;
        for (int c = left; c <= right; ++c)
            ink += line[c] < kDark ? 1 : 0;
        if (ink == 0)
            continue;
        if (!rows.isEmpty() && rows.back().second >= y - 1)
            rows.back().second = y;
        else
            rows.append({y, y});
    }
    // Specks of a scan and the strokes of a leader make rows lower than any figure: no text.
    rows.removeIf(
        [h](const std::pair<int, int> &r) { return r.second - r.first + 1 < h * 35 / 100; });
    if (rows.size() != 2)
        return std::nullopt;
    const auto [upperRow, lowerRow] = std::pair(rows[0], rows[1]);
    const auto heightOf = [](const std::pair<int, int> &r) { return r.second - r.first + 1; };
    const double centre = (upperRow.first + lowerRow.second) / 2.0;
    if (heightOf(upperRow) > h * 11 / 10 || heightOf(lowerRow) > h * 11 / 10
        || heightOf(upperRow) < h * 35 / 100 || heightOf(lowerRow) < h * 35 / 100
        || std::abs(centre - (size.top() + size.bottom()) / 2.0) > 0.5 * h)
        return std::nullopt;
    // Each row alone, on white, at least 32 pixels high for the engine.
    const auto readRow = [&](const std::pair<int, int> &r) -> QString {
        const int pad = std::max(4, h / 3);
        const QRect area(QPoint(left, r.first), QPoint(right, r.second));
        QImage cell(area.width() + 2 * pad, area.height() + 2 * pad, QImage::Format_Grayscale8);
        cell.fill(255);
        {
            QPainter painter(&cell);
            painter.drawImage(pad, pad, image.copy(area));
        }
        if (cell.height() < 32 + 2 * pad)
            cell = cell.scaledToHeight(cell.height() * 2, Qt::SmoothTransformation);
        api.SetImage(cell.constBits(), cell.width(), cell.height(), 1, int(cell.bytesPerLine()));
        if (!run.recognize(api))
            return {};
        const std::unique_ptr<char[]> raw(api.GetUTF8Text());
        QString text = raw ? QString::fromUtf8(raw.get()).simplified() : QString();
        text.remove(u' ');
        text.replace(u'\u2212', u'-');
        return text;
    };
    const int savedMode = api.GetPageSegMode();
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    api.SetVariable("tessedit_char_whitelist", "0123456789.,+-");
    const QString upper = readRow(upperRow);
    const QString lower = upper.isEmpty() ? QString() : readRow(lowerRow);
    api.SetVariable("tessedit_char_whitelist", "");
    api.SetPageSegMode(tesseract::PageSegMode(savedMode));
    static const QRegularExpression upperDeviation(u"^(?:\\+\\d*[.,]?\\d+|0)$"_s);
    static const QRegularExpression lowerDeviation(u"^(?:-\\d*[.,]?\\d+|0)$"_s);
    if (!upperDeviation.match(upper).hasMatch() || !lowerDeviation.match(lower).hasMatch()
        || (upper == u"0" && lower == u"0"))
        return std::nullopt;
    return StackedDeviations {
        upper, lower, QRect(QPoint(left, upperRow.first), QPoint(right, lowerRow.second))};
}

// Reads the text lines of `image`, an image turned by `turn` from the original, and maps
// their boxes back onto the original.
QList<Reading> readLines(tesseract::TessBaseAPI &api, const QImage &image, const QTransform &turn,
    bool vertical, bool slanted, int minLineRun, PageRun &run)
{
    // One tracing of the level lines serves the erasing and the frames.
    const QList<LevelRun> lineRuns
        = minLineRun > 0 ? levelRuns(image, minLineRun) : QList<LevelRun>();
    const QImage clean = withoutLongLines(image, minLineRun, lineRuns);
    api.SetImage(clean.constBits(), clean.width(), clean.height(), 1, int(clean.bytesPerLine()));
    if (!run.recognize(api))
        return {};
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return {};
    struct Line
    {
        QString text;
        double confidence = 0;
        QRectF box; // in the turned image
        QList<TesseractEngine::CharacterEvidence> evidence;
        // Where the line's leading size ends, to look for deviations stacked after it: the
        // right edge, foot and figure height of the size as drawn; none when it has none.
        std::optional<QRect> size;
        // Characters of the line right of that size: kept when they lie beyond a stack.
        QList<std::pair<QString, QRect>> after;
        int rows = 1; // lines of text the box holds, once a stack has joined it
    };
    QList<Line> lines;
    // Each line is read symbol by symbol, so that every character keeps what the engine saw of
    // it: its confidence, and under a plus sign whether the bar of a plus-minus sign is there.
    Line current;
    QList<QRect> boxes; // of the current line's characters
    const auto finishPiece = [&] {
        if (current.text.trimmed().isEmpty())
            return;
        // The foot of the line and the height of its figures.
        QList<int> bottoms, heights;
        for (qsizetype i = 0; i < current.text.size(); ++i) {
            if (current.text[i].isDigit() && !boxes[i].isEmpty()) {
                bottoms.append(boxes[i].bottom());
                heights.append(boxes[i].height());
            }
        }
        if (!bottoms.isEmpty()) {
            std::sort(bottoms.begin(), bottoms.end());
            std::sort(heights.begin(), heights.end());
            const int foot = bottoms[bottoms.size() / 2];
            const int height = heights[heights.size() / 2];
            // A speck as small as a point left unread at the foot before a word's first figure
            // (the engine may take it into the figure's box): the first run of inked columns
            // from a little before the figure is narrow and low, and blank columns part it from
            // the figure.
            for (qsizetype i = 0; i < current.text.size(); ++i) {
                const QRect &figure = boxes[i];
                if (!current.text[i].isDigit() || figure.isEmpty()
                    || (i > 0 && current.text[i - 1] != u' ') || figure.height() < 10)
                    continue;
                const int fh = figure.height();
                const QRect band = QRect(QPoint(figure.left() - fh * 6 / 10, figure.top()),
                    QPoint(figure.right(), figure.bottom()))
                                       .intersected(clean.rect());
                const auto inkRows = [&](int x) {
                    std::pair<int, int> rows {-1, -1};
                    for (int y = band.top(); y <= band.bottom(); ++y) {
                        if (clean.constScanLine(y)[x] < kDark) {
                            rows.first = rows.first < 0 ? y : rows.first;
                            rows.second = y;
                        }
                    }
                    return rows;
                };
                int x = band.left();
                if (inkRows(x).first >= 0)
                    continue; // ink runs into the band from the left: no lone speck
                while (x <= band.right() && inkRows(x).first < 0)
                    ++x;
                const int speckLeft = x;
                int top = band.bottom(), bottom = band.top();
                while (x <= band.right()) {
                    const auto [t, b] = inkRows(x);
                    if (t < 0)
                        break;
                    top = std::min(top, t);
                    bottom = std::max(bottom, b);
                    ++x;
                }
                const int width = x - speckLeft;
                current.evidence[i].pointBefore = x <= band.right() && width >= 2
                    && width * 100 <= fh * 35 && bottom - top + 1 >= 2
                    && (bottom - top + 1) * 100 <= fh * 35
                    && bottom >= figure.bottom() - fh * 15 / 100 && x < figure.left() + fh / 3;
            }
            // A figure or sign the engine reads where the plus-minus sign or the depth sign stands.
            for (qsizetype i = 0; i < current.text.size(); ++i) {
                if (!QStringView(u"4*tV").contains(current.text[i]) || boxes[i].isEmpty())
                    continue;
                const QImage glyph
                    = clean.copy(boxes[i].adjusted(-1, -1, 1, 1).intersected(clean.rect()));
                current.evidence[i].barBelow = endsInBar(glyph, current.text[i] != u'V')
                    || (current.text[i] == u'V' && hangsFromBar(glyph));
            }
            // A speck as small as a point, at the foot of the figure it stands before.
            for (qsizetype i = 0; i + 1 < current.text.size(); ++i) {
                const QRect &b = boxes[i];
                const QRect &figure = boxes[i + 1];
                if (!b.isEmpty() && !figure.isEmpty() && current.text[i + 1].isDigit()
                    && !current.text[i].isDigit() && current.text[i] != u'.'
                    && current.text[i] != u',' && b.width() * 100 <= figure.height() * 35
                    && b.height() * 100 <= figure.height() * 35
                    && b.bottom() >= figure.bottom() - figure.height() * 15 / 100)
                    current.evidence[i].pointShape = true;
            }
            for (qsizetype i = 0; i < current.text.size(); ++i) {
                if (current.text[i] != u'+' || boxes[i].width() < 3)
                    continue;
                const QRect &b = boxes[i];
                const int from = std::max(0, foot - height * 22 / 100);
                const int to = std::min(clean.height() - 1, foot + height * 8 / 100);
                for (int y = from; y <= to && !current.evidence[i].barBelow; ++y) {
                    const uchar *row = clean.constScanLine(y);
                    int ink = 0;
                    for (int x = std::max(0, b.left()); x <= std::min(clean.width() - 1, b.right());
                         ++x)
                        ink += row[x] < kDark ? 1 : 0;
                    current.evidence[i].barBelow = ink >= b.width() * 6 / 10;
                }
            }
        }
        // The figures and the sign the engine takes the diameter sign for, where a size may
        // start: their glyphs are put to the shape test of the sign.
        for (qsizetype i = 0; i < current.text.size(); ++i) {
            const bool startsWord = i == 0 || current.text[i - 1] == u' '
                || current.text[i - 1] == u'X' || current.text[i - 1] == u'x'
                || current.text[i - 1] == u'S';
            if (!startsWord
                || !(current.text[i].isDigit() || QStringView(u"©@GODQB").contains(current.text[i]))
                || boxes[i].isEmpty())
                continue;
            const QRect glyph = boxes[i].adjusted(-1, -1, 1, 1).intersected(clean.rect());
            QImage padded(glyph.width() + 20, glyph.height() + 20, QImage::Format_Grayscale8);
            padded.fill(255);
            {
                QPainter painter(&padded);
                painter.drawImage(10, 10, clean.copy(glyph));
            }
            // A zero whose slash stays inside its ring has the sign's hollows too; read as a
            // zero, the stroke must also reach out of the ring.
            current.evidence[i].diameterShape = leadsWithDiameterSign(padded)
                || holdsDiameterHollows(
                    clean.copy(glyph.adjusted(-2, -2, 2, 2)), current.text[i] == u'0');
        }
        current.size = leadingSize(current.text, boxes);
        if (current.size) {
            for (qsizetype i = 0; i < current.text.size(); ++i) {
                if (!boxes[i].isEmpty() && boxes[i].left() > current.size->right())
                    current.after.append({current.text.mid(i, 1), boxes[i]});
            }
        }
        const TesseractEngine::EvidencedText repaired = TesseractEngine::repair(
            {current.text, current.evidence}, TesseractEngine::DecimalStyle::unknown);
        current.text = repaired.text;
        current.evidence = repaired.evidence;
        lines.append(current);
    };
    // The engine strings callouts that stand on one row into one line, however far apart.
    // Words further apart than two and a half character heights belong to different callouts
    // (a callout spaces its words by about half a height): the line is parted there.
    const auto finishLine = [&] {
        QList<int> heights;
        for (const QRect &b : std::as_const(boxes)) {
            if (!b.isEmpty())
                heights.append(b.height());
        }
        if (heights.isEmpty()) {
            finishPiece();
            return;
        }
        std::sort(heights.begin(), heights.end());
        const int height = heights[heights.size() / 2];
        const Line whole = current;
        const QList<QRect> wholeBoxes = boxes;
        qsizetype start = 0;
        const auto emit = [&](qsizetype end) {
            current = whole;
            current.text = whole.text.mid(start, end - start).trimmed();
            const qsizetype lead = whole.text.mid(start, end - start).indexOf(current.text);
            current.evidence = whole.evidence.mid(start + lead, current.text.size());
            boxes = wholeBoxes.mid(start + lead, current.text.size());
            QRect united;
            for (const QRect &b : std::as_const(boxes))
                united |= b;
            if (start > 0 || end < whole.text.size())
                current.box = QRectF(united);
            finishPiece();
        };
        int lastRight = -1;
        for (qsizetype i = 0; i < whole.text.size(); ++i) {
            const QRect &b = wholeBoxes[i];
            if (b.isEmpty())
                continue;
            if (lastRight >= 0 && b.left() - lastRight > height * 5 / 2 && i > start) {
                emit(i);
                start = i;
            }
            lastRight = b.right();
        }
        emit(whole.text.size());
    };
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            finishLine();
            current = Line();
            boxes.clear();
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
            current.box = QRectF(QPointF(left, top), QPointF(right, bottom));
            current.confidence = it->Confidence(tesseract::RIL_TEXTLINE) / 100.0;
        }
        const std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        const QString symbol = raw ? QString::fromUtf8(raw.get()).trimmed() : QString();
        if (symbol.isEmpty())
            continue;
        if (it->IsAtBeginningOf(tesseract::RIL_WORD) && !current.text.isEmpty()) {
            current.text += u' ';
            current.evidence.append(TesseractEngine::CharacterEvidence());
            boxes.append(QRect());
        }
        int left = 0, top = 0, right = 0, bottom = 0;
        it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom);
        const double confidence = it->Confidence(tesseract::RIL_SYMBOL) / 100.0;
        for (const QChar c : symbol) {
            current.text += c;
            current.evidence.append({confidence, false});
            boxes.append(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
        }
    } while (it->Next(tesseract::RIL_SYMBOL));
    finishLine();
    it.reset();

    // Frames read cell by cell replace what the page reading made of them.
    if (minLineRun > 0) {
        for (const FrameReading &frame : readFrames(api, image, lineRuns, run)) {
            const QRectF box(frame.box);
            lines.removeIf(
                [&box](const Line &line) { return overlapOfSmaller(line.box, box) > 0.5; });
            lines.append({frame.text, frame.confidence, box, {}, std::nullopt, {}, 1});
        }
    }

    // Deviations stacked right of a size (the upper over the lower, in smaller figures) are
    // read by the page reading as one jumble with the size, or as lines of their own. Where
    // the ink right of a size parts into two such rows, each row is read alone and, when both
    // read as deviations, they follow the size.
    for (qsizetype l = 0; l < lines.size() && !run.mustStop(); ++l) {
        if (!lines[l].size)
            continue;
        const std::optional<StackedDeviations> stack = readStack(api, clean, *lines[l].size, run);
        if (!stack)
            continue;
        Line &line = lines[l];
        const QRegularExpressionMatch m = leadingSizePattern().match(line.text);
        if (!m.hasMatch())
            continue;
        QString tail;
        for (const auto &[text, box] : std::as_const(line.after)) {
            if (box.left() > stack->box.right())
                tail += text;
        }
        const TesseractEngine::CharacterEvidence none;
        line.evidence
            = (line.evidence.isEmpty() ? QList<TesseractEngine::CharacterEvidence>(m.capturedEnd())
                                       : line.evidence.mid(0, m.capturedEnd()));
        line.text = m.captured(0) + u' ' + stack->upper + u' ' + stack->lower;
        if (!tail.trimmed().isEmpty())
            line.text += u' ' + tail.trimmed();
        line.evidence.resize(line.text.size(), none);
        const QRectF stackBox(stack->box);
        line.box = line.box.united(stackBox);
        line.rows = 2;
        for (qsizetype o = 0; o < lines.size(); ++o) {
            if (o != l && overlapOfSmaller(lines[o].box, stackBox) > 0.5
                && overlapOfSmaller(lines[o].box, line.box) > 0.8)
                lines[o].text.clear();
        }
        qCDebug(lcRecognition) << "OCR stacked deviations" << line.text << stack->box;
    }

    // A tolerance stacked over or under the end of a callout is read as a line of its own;
    // it joins the callout ("0.28 -0.03" under "+0.12" is "0.28 +0.12 -0.03").
    static const QRegularExpression toleranceOnly(u"^[+\\-±]\\s?\\d*[.,]?\\d+$"_s);
    static const QRegularExpression endsWithTolerance(u"^(.*\\d.*)\\s([+\\-]?\\d*[.,]\\d+)$"_s);
    for (qsizetype t = 0; t < lines.size(); ++t) {
        if (!toleranceOnly.match(lines[t].text).hasMatch())
            continue;
        const QRectF tb = lines[t].box;
        const double h = tb.height();
        for (qsizetype c = 0; c < lines.size(); ++c) {
            Line &host = lines[c];
            const QRectF hb = host.box;
            if (c == t || host.text.isEmpty() || toleranceOnly.match(host.text).hasMatch()
                || !std::any_of(
                    host.text.begin(), host.text.end(), [](QChar ch) { return ch.isDigit(); }))
                continue;
            const bool above = std::abs(hb.top() - tb.bottom()) < 0.6 * h;
            const bool below = std::abs(tb.top() - hb.bottom()) < 0.6 * h;
            const bool overEnd
                = tb.left() > hb.left() + 0.3 * hb.width() && tb.left() < hb.right() + h;
            if (!(above || below) || !overEnd || std::abs(hb.height() - h) > 0.5 * h)
                continue;
            const QRegularExpressionMatch m = endsWithTolerance.match(host.text);
            // The joined text keeps each character's evidence; the spaces have none.
            const Line &tolerance = lines[t];
            const auto evidenceOf = [](const Line &line, qsizetype from, qsizetype n) {
                return line.evidence.isEmpty()
                    ? QList<TesseractEngine::CharacterEvidence>(n < 0 ? line.text.size() - from : n)
                    : line.evidence.mid(from, n);
            };
            const TesseractEngine::CharacterEvidence none;
            if (above && m.hasMatch()) {
                host.evidence = evidenceOf(host, 0, m.capturedEnd(1)) + QList {none}
                    + evidenceOf(tolerance, 0, -1) + QList {none}
                    + evidenceOf(host, m.capturedStart(2), -1);
                host.text = m.captured(1) + u' ' + tolerance.text + u' ' + m.captured(2);
            } else {
                host.evidence
                    = evidenceOf(host, 0, -1) + QList {none} + evidenceOf(tolerance, 0, -1);
                host.text += u' ' + tolerance.text;
            }
            host.box = host.box.united(tb);
            host.rows += 1;
            lines[t].text.clear();
            break;
        }
    }

    // A limit dimension stacks its upper limit over its lower one: two numbers written alike
    // (the same decimals, the same sign before them, if any) and close in value, one right
    // under the other and ending where it ends. It is one characteristic, "6.15/6.00": read
    // apart, each line was a size of its own with a tolerance made up for it.
    static const QRegularExpression upperLimit(
        u"^((?:\\d+\\s?[xX]\\s?)?[^\\d.,\\s]{0,2}\\s?)(\\d*[.,](\\d+))$"_s);
    static const QRegularExpression lowerLimit(u"^([^\\d.,\\s]{0,2}\\s?)(\\d*[.,](\\d+))$"_s);
    for (Line &upper : lines) {
        const QRegularExpressionMatch a = upperLimit.match(upper.text);
        if (!a.hasMatch())
            continue;
        const QRectF ub = upper.box;
        const double h = ub.height();
        for (Line &lower : lines) {
            if (&lower == &upper || lower.text.isEmpty())
                continue;
            const QRectF lb = lower.box;
            const QRegularExpressionMatch b = lowerLimit.match(lower.text);
            if (!b.hasMatch() || b.captured(3).size() != a.captured(3).size())
                continue;
            const QString upperSign = a.captured(1).trimmed();
            const QString lowerSign = b.captured(1).trimmed();
            // A sign written once for both limits ("R" before 11.30 over 11.20) stands between
            // the rows, left of both; the engine reads it with the lower row, whose box it
            // stretches up. Its place is the evidence: left of the upper row's figures and
            // reaching above the lower row's.
            const bool signForBoth = upperSign.isEmpty() && !lowerSign.isEmpty() && upper.size
                && lower.size && lb.left() < upper.size->left() - 0.3 * h
                && lb.top() < lower.size->top() - 0.25 * h;
            if (!lowerSign.isEmpty() && !signForBoth
                && lowerSign != upperSign.right(lowerSign.size()))
                continue;
            // The lower row as its figures stand, without a sign reaching out of it.
            const QRectF row = signForBoth
                ? QRectF(lb.left(), lower.size->top(), lb.width(), lower.size->height())
                : lb;
            // From foot to foot, the stack is a line apart.
            const double pitch = row.bottom() - ub.bottom();
            if (pitch < 0.7 * h || pitch > 1.9 * h || std::abs(row.right() - ub.right()) > h
                || std::abs(row.height() - h) > 0.3 * h)
                continue;
            const double hi = QString(a.captured(2)).replace(u',', u'.').toDouble();
            const double lo = QString(b.captured(2)).replace(u',', u'.').toDouble();
            if (hi <= lo || lo <= 0 || lo < 0.8 * hi)
                continue;
            if (signForBoth) {
                upper.text.prepend(lowerSign);
                if (!upper.evidence.isEmpty())
                    upper.evidence = QList<TesseractEngine::CharacterEvidence>(lowerSign.size())
                        + upper.evidence;
            }
            upper.text += u'/' + b.captured(2);
            if (!upper.evidence.isEmpty())
                upper.evidence
                    += QList<TesseractEngine::CharacterEvidence>(1 + b.captured(2).size());
            upper.box = ub.united(lb);
            upper.rows += 1;
            lower.text.clear();
            break;
        }
    }

    const QTransform back = turn.inverted();
    QList<Reading> readings;
    for (const Line &line : std::as_const(lines)) {
        if (line.text.isEmpty())
            continue;
        const QRectF &asRead = line.box;
        Reading r;
        r.text = line.text;
        r.evidence = line.evidence;
        r.confidence = line.confidence;
        r.points = {back.map(asRead.topLeft()), back.map(asRead.topRight()),
            back.map(asRead.bottomRight()), back.map(asRead.bottomLeft())};
        r.box = QPolygonF(QList<QPointF>(r.points.begin(), r.points.end())).boundingRect();
        r.vertical = vertical;
        r.slanted = slanted;
        r.sizeAsRead = asRead.size();
        r.rows = line.rows;
        readings.append(r);
    }
    return readings;
}

// Share of the drawing's edges that run at 30° from level either way, as the edges of a part
// drawn in an isometric view do. Measured on the image scaled down to a quarter, where only
// the longer strokes of the line art leave edges; none when there are too few to tell.
double shareOfSlantedEdges(const QImage &gray)
{
    const QImage small = gray.scaled(
        gray.width() / 4, gray.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    qint64 strong = 0, slanted = 0;
    for (int y = 1; y + 1 < small.height(); ++y) {
        const uchar *above = small.constScanLine(y - 1);
        const uchar *row = small.constScanLine(y);
        const uchar *below = small.constScanLine(y + 1);
        for (int x = 1; x + 1 < small.width(); ++x) {
            const int gx = (above[x + 1] + 2 * row[x + 1] + below[x + 1])
                - (above[x - 1] + 2 * row[x - 1] + below[x - 1]);
            const int gy = (below[x - 1] + 2 * below[x] + below[x + 1])
                - (above[x - 1] + 2 * above[x] + above[x + 1]);
            if (gx * gx + gy * gy < 200 * 200)
                continue;
            ++strong;
            // The edge runs square to the gradient; fold its direction into 0..90°.
            const double degrees = std::abs(std::atan2(double(gx), double(gy))) * 180 / M_PI;
            const double folded = degrees > 90 ? 180 - degrees : degrees;
            if (std::abs(folded - 30) < 8)
                ++slanted;
        }
    }
    // Too few edges tell nothing: a page needs a thousand of them (at 200 dpi); a region the
    // inspector drew round a callout or two, as many for its size.
    if (slanted < std::max<qint64>(60, qint64(gray.width()) * gray.height() / 3700))
        return 0;
    return double(slanted) / double(strong);
}

// The rise per pixel of the receding edges of a 3D view, near `nominal` (a third of a
// quarter for an isometric view; dimetric and trimetric views and the page's own aspect
// move it by a degree or more, which a long line shows as a drift of several rows). Dark
// pixels are projected along each candidate slope; the long edges of the part pile up in a
// few bins at the true one, so the sharpest projection wins.
double measuredSlope(const QImage &gray, double nominal)
{
    const QImage small = gray.scaled(
        gray.width() / 2, gray.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QList<QPoint> dark;
    for (int y = 0; y < small.height(); ++y) {
        const uchar *row = small.constScanLine(y);
        for (int x = 0; x < small.width(); ++x) {
            if (row[x] < 128)
                dark.append({x, y});
        }
    }
    double best = nominal, bestScore = -1;
    const int span = small.width() + small.height();
    std::vector<int> bins;
    for (int step = -40; step <= 40; ++step) {
        const double slope = nominal + step * 0.004 * (nominal < 0 ? -1 : 1);
        const int offset = slope < 0 ? 0 : int(std::ceil(slope * small.width()));
        bins.assign(size_t(2 * span + 2), 0);
        for (const QPoint &p : std::as_const(dark)) {
            const int bin = int(std::lround(p.y() - slope * p.x())) + offset;
            if (bin >= 0 && bin < int(bins.size()))
                ++bins[size_t(bin)];
        }
        double score = 0;
        for (const int n : bins)
            score += double(n) * double(n);
        if (score > bestScore) {
            bestScore = score;
            best = slope;
        }
    }
    return best;
}

// The image taken through `transform` (a quarter turn, or the shear that levels the text of a
// plane of a 3D view), on white where the result does not reach, and the transformation that
// took the original there.
std::pair<QImage, QTransform> transformed(const QImage &gray, const QTransform &transform)
{
    const QTransform exact = QImage::trueMatrix(transform, gray.width(), gray.height());
    if (transform.type() <= QTransform::TxRotate && transform.m12() != 0
        && std::abs(transform.m11()) < 1e-9)
        return {gray.transformed(exact), exact};
    const QRect bounds = exact.mapRect(QRectF(gray.rect())).toAlignedRect();
    QImage canvas(bounds.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QTransform placed = exact * QTransform::fromTranslate(-bounds.left(), -bounds.top());
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(placed);
        painter.drawImage(0, 0, gray);
    }
    return {canvas.convertToFormat(QImage::Format_Grayscale8), placed};
}

double overlapOfSmaller(const QRectF &a, const QRectF &b)
{
    const QRectF common = a.intersected(b);
    if (common.isEmpty())
        return 0;
    const double smaller = std::min(a.width() * a.height(), b.width() * b.height());
    return smaller > 0 ? common.width() * common.height() / smaller : 0;
}

double polygonArea(const QPolygonF &polygon)
{
    double twice = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF &p = polygon[i];
        const QPointF &q = polygon[(i + 1) % polygon.size()];
        twice += p.x() * q.y() - q.x() * p.y();
    }
    return std::abs(twice) / 2;
}

// How much of the smaller of two readings the other covers, by their turned boxes: the
// bounding boxes of slanted readings overlap where the readings do not.
double overlapOfSmaller(const Reading &a, const Reading &b)
{
    if (!a.box.intersects(b.box))
        return 0;
    if (!a.slanted && !b.slanted)
        return overlapOfSmaller(a.box, b.box);
    const QPolygonF pa(QList<QPointF>(a.points.begin(), a.points.end()));
    const QPolygonF pb(QList<QPointF>(b.points.begin(), b.points.end()));
    const double smaller = std::min(polygonArea(pa), polygonArea(pb));
    return smaller > 0 ? polygonArea(pa.intersected(pb)) / smaller : 0;
}

bool hasDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Hatching, leaders and title-block art read as strings of punctuation and stray letters;
// drawing text is digits, capitals and a few signs.
// A size written as a bare whole number ("164"), read with confidence, standing free: not
// in the sheet's border (zone numbers), and not closed in on every side (a balloon's ring,
// a table's cell, a title block's field). Two to four figures: a single figure is a zone, an
// item or a note's number as often as a size.
bool bareWholeSize(const QString &text, double confidence, const QRectF &box, const QImage &gray)
{
    static const QRegularExpression whole(u"^[1-9]\\d{1,3}$"_s);
    if (confidence < 0.9 || !whole.match(text).hasMatch())
        return false;
    const QRectF page(gray.rect());
    const double margin = 0.04 * std::min(page.width(), page.height());
    if (!page.adjusted(margin, margin, -margin, -margin).contains(box))
        return false;
    // Ink met looking out from the number's middle, within its own height and a half of
    // its edges, on all four sides: it is closed in.
    const double reach = 1.5 * std::min(box.width(), box.height());
    const QPointF centre = box.center();
    const auto meetsInk = [&](QPointF from, QPointF step) {
        for (double d = 2; d <= reach; d += 1) {
            const QPoint p = (from + step * d).toPoint();
            if (!gray.rect().contains(p))
                return false;
            if (gray.constScanLine(p.y())[p.x()] < kDark)
                return true;
        }
        return false;
    };
    const bool closedIn = meetsInk({box.left(), centre.y()}, {-1, 0})
        && meetsInk({box.right(), centre.y()}, {1, 0}) && meetsInk({centre.x(), box.top()}, {0, -1})
        && meetsInk({centre.x(), box.bottom()}, {0, 1});
    return !closedIn;
}

bool looksLikeNoise(const QString &text)
{
    static const QString signs = u" .,±+-/()°Ø⌀×:|[]"_s;
    qsizetype odd = 0;
    for (const QChar c : text) {
        if (!(c.isDigit() || (c.isLetter() && c.unicode() < 128) || signs.contains(c)))
            ++odd;
    }
    return double(odd) > 0.2 * double(text.size());
}

// A callout carries a size: a number with a decimal mark, a tolerance, a sign before a size
// (diameter, radius, thread, depth, counterbore), an angle, or a frame's symbol with a
// figure. Readings that hold whole numbers only among words are counts with their notes
// ("2 SURFACES", "4X INDIVIDUALLY"), labels, dates and scraps of line art read as figures.
// Labels of datum targets and features ("J2", "F1.2") are a capital and a figure or two; the
// letters that stand before sizes, and those the diameter sign is read as, are not labels.
// An inch page writes no decimal commas: "45,5" there is hatching read as figures.
bool carriesSize(const QString &text, TesseractEngine::DecimalStyle style)
{
    static const QRegularExpression label(
        u"(?<![\\w.])[AEFGHIJKLNPTUWXYZ]\\d{1,2}(?:\\.\\d)?(?![\\w.])"_s);
    static const QRegularExpression size(u"\\d[.,]\\d|(?<![\\w.,])[.,]\\d|[±+]\\s?[.,]?\\d|\\d\\s?°"
                                         u"|[ØR⌀↧⌴⌵]\\s?[.,]?\\d|(?<![A-Za-z])M\\d"_s);
    static const QString glyphs = [] {
        QString all;
        for (const GdtSymbol symbol : GdtCatalogue::symbolsIn(std::nullopt))
            all += GdtCatalogue::glyph(symbol);
        return all;
    }();
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return glyphs.contains(c); }))
        return hasDigit(text);
    QString rest = text;
    rest.replace(label, u" "_s);
    static const QRegularExpression decimalComma(u"(?<=\\d),(?=\\d)"_s);
    if (style == TesseractEngine::DecimalStyle::leadingPoint)
        rest.replace(decimalComma, u" "_s);
    return size.match(rest).hasMatch();
}

// Inch drawings write sizes below one as ".250", metric ones as "0.25"; whichever the
// page's confident readings show more often decides where a lost point goes back. A word of
// figures led by a zero ("02", "015") counts half for inch: the point before the first
// figure is the speck the engine loses most, while the zero before a decimal comma stays.
// A page with no such sizes is taken as metric.
TesseractEngine::DecimalStyle decimalStyleOf(const QList<Reading> &readings)
{
    static const QRegularExpression leadingPoint(u"(?<![\\d.,])\\.\\d"_s);
    static const QRegularExpression leadingZero(u"(?<![\\d.,])0[.,]\\d"_s);
    static const QRegularExpression pointLost(u"(?<![\\d.,])0\\d+(?![\\d.,])"_s);
    const auto count = [](const QRegularExpression &pattern, const QString &text) {
        int n = 0;
        for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();
             it.next())
            ++n;
        return n;
    };
    double inch = 0;
    int metric = 0;
    for (const Reading &r : readings) {
        if (r.confidence < 0.5)
            continue;
        inch += count(leadingPoint, r.text) + count(pointLost, r.text) / 2.0;
        metric += count(leadingZero, r.text);
    }
    qCDebug(lcRecognition) << "OCR sizes below one: inch" << inch << "metric" << metric;
    return inch > 1 && inch > metric ? TesseractEngine::DecimalStyle::leadingPoint
                                     : TesseractEngine::DecimalStyle::leadingZero;
}

} // namespace

bool TesseractEngine::available()
{
    return threadEngine() != nullptr;
}

QList<OcrToken> TesseractEngine::recognize(const QByteArray &imageBytes)
{
    QImage image;
    if (!image.loadFromData(imageBytes))
        return {};
    return recognize(image);
}

QList<OcrToken> TesseractEngine::recognize(const QImage &image)
{
    return read(image, OcrLimits {}).tokens;
}

std::chrono::nanoseconds TesseractEngine::threadProcessorTime()
{
#if defined(Q_OS_WIN)
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return std::chrono::nanoseconds(0);
    const auto ticks
        = [](const FILETIME &t) { return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
#else
    timespec now {};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
#endif
}

OcrPage TesseractEngine::read(const QImage &image, const OcrLimits &limits)
{
    tesseract::TessBaseAPI *api = threadEngine();
    if (!api || image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    OcrPage page;
    PageRun run(limits);

    // Lines of 5 mm and more at the 200 dpi the engine is told are erased before reading:
    // it frees callouts in frames and among the edges of 3D views. Erasing also parts a
    // stacked tolerance from its brace, so the upright text is read once more as drawn, and
    // the better reading of each place is kept below.
    const bool isometric = shareOfSlantedEdges(gray) > 0.15;
    constexpr int minLineRun = 40;
    page.passCount = isometric ? 8 : 4;
    QList<Reading> readings;
    // A pass cut short is dropped whole: what the engine read of it before the stop is
    // neither all of that pass's text nor its best reading.
    const auto readPass
        = [&](const QString &step, const QImage &turned, const QTransform &transform, bool vertical,
              bool slanted, int lineRun) {
              if (run.mustStop())
                  return;
              if (limits.onPass)
                  limits.onPass(page.passesRead + 1, page.passCount, step);
              const QList<Reading> lines
                  = readLines(*api, turned, transform, vertical, slanted, lineRun, run);
              if (run.stopped() != OcrPage::Stop::none)
                  return;
              readings += lines;
              ++page.passesRead;
          };
    readPass(u"reading upright text"_s, gray, QTransform(), false, false, minLineRun);
    readPass(u"reading upright text as drawn"_s, gray, QTransform(), false, false, 0);
    // What reads better turned is vertical text; text that runs across reads better upright.
    // 3D views letter their callouts on the planes of the part: such text runs along one
    // receding edge of the part and stands along another (or upright, on a vertical plane).
    // A pass per plane maps those two directions square again, so the letters neither lean
    // nor slant, as a turn would leave them (a vertical plane's pass is a plain vertical
    // shear). Those passes are only worth their time where the line art runs a third of a
    // quarter either way (a flat drawing has 5-7 % of such edges from its circles, an
    // isometric view 20-40 %).
    struct Pass
    {
        QTransform transform;
        bool vertical;
    };
    QList<Pass> passes {{QTransform().rotate(90), true}, {QTransform().rotate(270), true}};
    if (isometric) {
        const double rise = std::tan(M_PI / 6);
        const double down = measuredSlope(gray, rise); // edges falling to the right
        const double up = measuredSlope(gray, -rise); // edges rising to the right
        const auto unit = [](double dx, double dy) {
            const double length = std::hypot(dx, dy);
            return QPointF(dx / length, dy / length);
        };
        // Baseline and upright of each plane's text, as drawn.
        const std::array<std::pair<QPointF, QPointF>, 4> planes {{
            {unit(1, down), {0, -1}},
            {unit(1, up), {0, -1}},
            {unit(1, up), unit(-1, -down)},
            {unit(1, down), unit(1, up)},
        }};
        for (const auto &[baseline, upright] : planes) {
            // The map that takes the baseline to the right and the upright to the top.
            const QTransform drawn(baseline.x(), baseline.y(), upright.x(), upright.y(), 0, 0);
            passes.append({drawn.inverted() * QTransform(1, 0, 0, -1, 0, 0), false});
        }
    }
    // What the upright pass read with confidence as level lines of text (notes, title block,
    // upright callouts) is not read again in the turned passes: there it is only noise, and
    // much of their time. A slanted callout read upright boxes a band, not a line: it stays.
    // It is covered in the paper's own shade (the commonest one), so that the engine's
    // threshold between ink and paper stays where the page put it.
    QImage rest = gray.copy();
    {
        std::array<qint64, 256> shades {};
        for (int y = 0; y < gray.height(); y += 4) {
            const uchar *row = gray.constScanLine(y);
            for (int x = 0; x < gray.width(); x += 4)
                ++shades[row[x]];
        }
        const int paper = int(std::max_element(shades.begin(), shades.end()) - shades.begin());
        QPainter painter(&rest);
        for (const Reading &r : std::as_const(readings)) {
            if (r.confidence >= 0.85 && r.text.size() >= 4 && r.box.width() >= 3 * r.box.height())
                painter.fillRect(r.box.adjusted(-2, -2, 2, 2), QColor(paper, paper, paper));
        }
    }
    for (const Pass &pass : std::as_const(passes)) {
        if (run.mustStop())
            break;
        const auto [turned, transform] = transformed(rest, pass.transform);
        readPass(pass.vertical ? u"reading turned text"_s : u"reading text on 3D views"_s, turned,
            transform, pass.vertical, !pass.vertical, minLineRun);
    }
    api->Clear();
    page.stopped = run.stopped();
    page.processorTime = run.used();

    // One reading of each place: the passes overlap, and every pass also produces noise where
    // the text runs the other way. A reading whose shape contradicts its pass (a vertical box
    // read upright, a square scrap read turned) is noise; of the rest, longer and more
    // confident readings claim their place first.
    QList<Reading> candidates;
    for (const Reading &r : std::as_const(readings)) {
        if (r.slanted) {
            if (r.sizeAsRead.height() > 1.5 * r.sizeAsRead.width() && r.text.size() > 1)
                continue;
        } else {
            // A stack joined to its callout makes the box deeper across its lines: the test
            // takes one line's depth.
            const double wide = r.vertical ? r.box.width() / r.rows : r.box.width();
            const double high = r.vertical ? r.box.height() : r.box.height() / r.rows;
            const bool tall = high > 1.5 * wide;
            if (r.vertical ? !tall : (tall && r.text.size() > 1))
                continue;
        }
        candidates.append(r);
    }
    const auto weight = [](const Reading &r) {
        return r.confidence * double(std::min<qsizetype>(r.text.size(), 8));
    };
    std::sort(candidates.begin(), candidates.end(),
        [&weight](const Reading &a, const Reading &b) { return weight(a) > weight(b); });
    const DecimalStyle style = decimalStyleOf(candidates);
    QList<OcrToken> tokens;
    QList<Reading> taken;
    for (const Reading &r : std::as_const(candidates)) {
        const bool clash = std::any_of(taken.begin(), taken.end(),
            [&r](const Reading &t) { return overlapOfSmaller(t, r) > 0.5; });
        if (clash)
            continue;
        const QString text = repair({r.text, r.evidence}, style).text;
        if (!hasDigit(text) && text.size() < 2)
            continue;
        // A note that states the page's unit carries no size, but tells the unit of all.
        const bool freeStanding
            = !carriesSize(text, style) && bareWholeSize(text, r.confidence, r.box, gray);
        if (looksLikeNoise(text)
            || (!carriesSize(text, style) && !DrawingUnits::statedUnit(text) && !freeStanding))
            continue;
        // Whole numbers alone that the engine doubts are mostly line art read as figures; a
        // name with an underscore is a file or drawing name, never a callout.
        static const QRegularExpression wholeNumbers(u"^\\d+(?:\\s\\d+)*$"_s);
        if ((r.confidence < 0.8 && wholeNumbers.match(text).hasMatch()) || text.contains(u'_'))
            continue;
        // A signed tolerance left alone (its callout was read in another pass, or apart from
        // it) is no characteristic of its own.
        static const QRegularExpression loneTolerance(u"^[+\\-±]\\s?\\d*[.,]?\\d+$"_s);
        if (loneTolerance.match(text).hasMatch())
            continue;
        qCDebug(lcRecognition) << "OCR read" << text << r.confidence << r.box;
        taken.append(r);
        // The engine rates a line by its least certain characters, and the strokes of a
        // frame or a sign it has no letter for (Ø, ⌴, ±) sink a callout it read right. What
        // is left after the filters above is a callout by its shape: it is reported on the
        // upper half of the scale, in the engine's order, so that a reader who drops the
        // doubtful half of a service's answer keeps it.
        const double confidence = 0.5 + std::clamp(r.confidence, 0.0, 1.0) / 2;
        // A hole's depth lettered on the line of its size ("2X ⌴ Ø.812 ±.020 ↧.56 ±.02") is
        // a characteristic of its own: the reading is parted where the depth sign follows a
        // tolerance, each part with its share of the line's box.
        static const QRegularExpression depthAfterTolerance(u"[±+\\-]\\s?[.,]?\\d\\S*\\s+(?=↧)"_s);
        if (const QRegularExpressionMatch m = depthAfterTolerance.match(text); m.hasMatch()) {
            const qsizetype cut = m.capturedEnd();
            const double f = double(cut) / double(text.size());
            const auto along
                = [](const QPointF &a, const QPointF &b, double t) { return a + (b - a) * t; };
            const std::array<QPointF, 4> &p = r.points;
            const QPointF top = along(p[0], p[1], f), bottom = along(p[3], p[2], f);
            tokens.append({text.left(cut).trimmed(), confidence, {p[0], top, bottom, p[3]}});
            tokens.append({text.mid(cut), confidence, {top, p[1], p[2], bottom}});
            continue;
        }
        tokens.append({text, confidence, r.points, freeStanding});
    }
    page.tokens = std::move(tokens);
    return page;
}

namespace {

// "|@|0.8) |B c|", "[= |.025|D] C/K]": a feature control frame read whole, its cell borders
// read as strokes. The strokes part the cells. The first cell holds the symbol, which the
// engine reads as a stray sign but for the ring of the position symbol ("@", "©", "¢"); a
// tolerance cell starts with the diameter sign, read as a letter or as a figure before a
// tolerance below ten ("90.8", "go.8"); a modifier after it reads as "@" or "©"; datums are
// single capitals. Readings with fewer than three strokes are left as read.
QString frameReadWhole(const QString &text)
{
    // A slash parts cells too, where it does not belong to the parallelism sign "//".
    qsizetype strokes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool doubled = c == u'/'
            && ((i > 0 && text[i - 1] == u'/') || (i + 1 < text.size() && text[i + 1] == u'/'));
        if (c == u'|' || c == u'[' || c == u']' || (c == u'/' && !doubled))
            ++strokes;
    }
    if (strokes < 3)
        return text;
    static const QRegularExpression borders(u"[|\\[\\]/;()]+"_s);
    static const QRegularExpression decimal(u"\\d?[.,]\\d"_s);
    static const QRegularExpression positionRing(u"^[@©®¢⊕]$"_s);
    static const QRegularExpression letterForDiameter(u"^[gG%¢@©S]\\s?(?=[oO0-9]?[.,]\\d)"_s);
    static const QRegularExpression figureForDiameter(u"^[29](?=\\d[.,]\\d)"_s);
    static const QRegularExpression letterOForZero(u"(?<=^Ø)[oO](?=[.,]\\d)"_s);
    static const QRegularExpression modifier(u"[@©®]+"_s);
    QStringList cells;
    for (const QString &raw : text.split(borders, Qt::SkipEmptyParts)) {
        const QString cell = raw.simplified();
        if (!cell.isEmpty())
            cells.append(cell);
    }
    QStringList parts;
    bool tolerance = false;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QString cell = cells[i];
        if (i == 0 && !decimal.match(cell).hasMatch()) {
            if (positionRing.match(cell).hasMatch())
                parts.append(u"⊕"_s);
            continue;
        }
        if (decimal.match(cell).hasMatch()) {
            cell.replace(letterForDiameter, u"Ø"_s);
            cell.replace(figureForDiameter, u"Ø"_s);
            cell.replace(letterOForZero, u"0"_s);
            cell.replace(modifier, u" "_s);
            parts.append(cell.simplified());
            tolerance = true;
            continue;
        }
        for (const QString &word : cell.split(u' ', Qt::SkipEmptyParts)) {
            if (word.size() == 1 && word.front().isLetter())
                parts.append(word.toUpper());
        }
    }
    return tolerance ? parts.join(u' ') : text;
}

} // namespace

namespace {

using Evidenced = TesseractEngine::EvidencedText;
using DecimalStyle = TesseractEngine::DecimalStyle;

// Below this the engine doubts a character: clean print reads at 0.9 and above, while the
// signs it has no letter for (Ø, ±) come out as its nearest figure at well under it.
constexpr double kDoubtful = 0.75;

bool doubtful(const Evidenced &t, qsizetype at)
{
    if (at < 0 || at >= t.evidence.size())
        return false;
    const double c = t.evidence[at].confidence;
    return c >= 0 && c < kDoubtful;
}

bool shapedAsDiameter(const Evidenced &t, qsizetype at)
{
    return at >= 0 && at < t.evidence.size() && t.evidence[at].diameterShape;
}

// What lets a figure or letter stand for the diameter sign: the engine doubted it, or its
// glyph has the sign's shape.
bool diameterEvidence(const Evidenced &t, qsizetype at)
{
    return doubtful(t, at) || shapedAsDiameter(t, at);
}

void appendPiece(Evidenced &out, const Evidenced &from, qsizetype start, qsizetype length)
{
    out.text += QStringView(from.text).mid(start, length);
    if (!from.evidence.isEmpty())
        out.evidence += from.evidence.mid(start, length);
}

using Replacement
    = std::function<std::optional<QString>(const QRegularExpressionMatch &, const Evidenced &)>;

// Replaces the matches the rule accepts; what a rule writes carries no evidence.
void replaceWhere(Evidenced &t, const QRegularExpression &pattern, const Replacement &with)
{
    Evidenced out;
    qsizetype last = 0;
    bool changed = false;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(t.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<QString> replacement = with(m, t);
        if (!replacement || *replacement == m.captured(0))
            continue;
        appendPiece(out, t, last, m.capturedStart() - last);
        out.text += *replacement;
        if (!t.evidence.isEmpty())
            out.evidence += QList<TesseractEngine::CharacterEvidence>(replacement->size());
        last = m.capturedEnd();
        changed = true;
    }
    if (!changed)
        return;
    appendPiece(out, t, last, t.text.size() - last);
    t = std::move(out);
}

// One repair: where it applies, what it writes there, and the evidence it rests on.
struct RepairRule
{
    QString name;
    QString evidence;
    std::optional<DecimalStyle> page; // only on pages that write numbers below one so
    QRegularExpression pattern;
    Replacement replace;
};

Replacement always(const QString &text)
{
    return [text](const QRegularExpressionMatch &m, const Evidenced &) {
        QString out = text;
        for (int g = m.lastCapturedIndex(); g >= 1; --g)
            out.replace(u"\\"_s + QString::number(g), m.captured(g));
        return std::optional<QString>(out);
    };
}

// A GD&T frame's text starts with its symbol (the parallelism sign read as "//").
bool inFrame(const QString &text)
{
    static const QString glyphs = [] {
        QString all;
        for (const GdtSymbol symbol : GdtCatalogue::symbolsIn(std::nullopt))
            all += GdtCatalogue::glyph(symbol);
        return all;
    }();
    return text.startsWith(u"//"_s) || (!text.isEmpty() && glyphs.contains(text.front()));
}

const QList<RepairRule> &rules()
{
    static const QList<RepairRule> table {
        {u"strokes before a callout"_s,
            u"signs that start no callout, standing apart before it (hatching, a leader)"_s,
            std::nullopt, QRegularExpression(u"^(?:[=~_*'\"`Il.,:;]+\\s+)+"_s), always(QString())},
        {u"stroke before a count"_s, u"a leader's stroke, which no count follows in writing"_s,
            std::nullopt,
            QRegularExpression(u"^[|/\\\\]+\\s?(?=\\d+\\s?[xX×]\\s?[.,]?[\\dØR⌴↧])"_s),
            always(QString())},
        {u"speck after a datum"_s,
            u"a point after the last datum letter of a tolerance: datums end no sentence"_s,
            std::nullopt, QRegularExpression(u"^(.*\\d[.,]?\\d*(?:\\s[A-Z])+)[.,]$"_s),
            always(u"\\1"_s)},
        {u"strokes before a tolerance"_s, u"the strokes of a brace or a cell glued to a sign"_s,
            std::nullopt, QRegularExpression(u"(^|\\s)[|/\\\\(]+(?=[+\\-±]\\d*[.,]?\\d)"_s),
            always(u"\\1"_s)},
        {u"strokes after a tolerance"_s, u"the strokes of a brace or a cell glued to a tolerance"_s,
            std::nullopt, QRegularExpression(u"([+\\-±]\\d*[.,]?\\d+)[|/\\\\)]+(?=\\s|$)"_s),
            always(u"\\1"_s)},
        {u"dollar for S"_s, u"a dollar sign, in no callout, before a diameter sign"_s, std::nullopt,
            QRegularExpression(u"\\$(?=[@©®¢Ø]|[0O]\\d*\\.\\d)"_s), always(u"S"_s)},
        {u"counterbore read as L"_s,
            u"the counterbore's cup, which the engine has no letter for, before a diameter sign"_s,
            std::nullopt, QRegularExpression(u"(^|[\\sxX])L[I1l|\\]]?\\s?(?=[@©®¢Ø])"_s),
            always(u"\\1⌴ "_s)},
        {u"sign for diameter"_s,
            u"@, ®, ¢ are in no callout; © is, in a title block, so before a whole number it "
            u"needs the engine's doubt"_s,
            std::nullopt,
            QRegularExpression(u"(^|[\\sxXS])([@©®¢])\\s?(?=(\\.?\\d+(?:[.,]\\d+)?))"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                const bool decimal = m.captured(3).contains(u'.') || m.captured(3).contains(u',');
                if (m.captured(2) == u"©"_s && !decimal && !diameterEvidence(t, m.capturedStart(2)))
                    return std::nullopt;
                return m.captured(1) + u"Ø"_s;
            }},
        {u"zero or O for diameter"_s,
            u"a letter O glued to figures; a zero before a size only where the engine doubted "
            u"it or its glyph has the sign's shape (a date or a size may start with a zero)"_s,
            std::nullopt,
            QRegularExpression(u"(^|[\\sxXS])([0O])(?=\\d*\\.\\d+(?![.,]?\\d))(?!0*\\.)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                if (m.captured(2) == u"0"_s && !diameterEvidence(t, m.capturedStart(2)))
                    return std::nullopt;
                return m.captured(1) + u"Ø"_s;
            }},
        {u"figure shaped as the diameter sign"_s,
            u"the glyph: a figure or letter leading a size whose glyph is a ring cut by a "
            u"stroke (two hollows, one above and left of the other, or the stroke reaching out "
            u"of the ring)"_s,
            std::nullopt, QRegularExpression(u"(^|[\\sxXS])([\\dGODQB@©])(?=[.,]?\\d)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                if (!shapedAsDiameter(t, m.capturedStart(2)))
                    return std::nullopt;
                return m.captured(1) + u"Ø"_s;
            }},
        {u"speck for a point"_s,
            u"the glyph: a sign before the figures of a size that is a speck at the foot of the "
            u"line, as small as a point"_s,
            std::nullopt, QRegularExpression(u"(^|[\\s+\\-±Ø])([^\\d\\s.,])(?=\\d)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                const qsizetype at = m.capturedStart(2);
                if (at >= t.evidence.size() || !t.evidence[at].pointShape)
                    return std::nullopt;
                return m.captured(1) + u"."_s;
            }},
        {u"point left unread"_s,
            u"the page: a speck as small as a point at the foot before a word's first figure, "
            u"which the engine did not read, on a page that writes sizes below one as .250"_s,
            DecimalStyle::leadingPoint, QRegularExpression(u"(^|[\\s+\\-±Ø])(?=\\d)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                const qsizetype at = m.capturedEnd();
                if (at >= t.evidence.size() || !t.evidence[at].pointBefore)
                    return std::nullopt;
                return m.captured(1) + u"."_s;
            }},
        {u"letter for diameter"_s,
            u"an inch page writes .250: no letter stands glued to the point of a size"_s,
            DecimalStyle::leadingPoint, QRegularExpression(u"(^|[\\sxX])[BDGQ](?=\\.\\d{2,})"_s),
            always(u"\\1Ø"_s)},
        {u"figure for diameter after a count"_s,
            u"on an inch page, an 8 or a 9 the engine doubted or shaped as the sign, glued to "
            u"the point after a count (8.750 is also eight inches)"_s,
            DecimalStyle::leadingPoint, QRegularExpression(u"(?<=\\d[xX]\\s)[89](?=\\.\\d{2,})"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                if (!diameterEvidence(t, m.capturedStart()))
                    return std::nullopt;
                return u"Ø"_s;
            }},
        {u"point lost before an inch tolerance"_s,
            u"an inch page, and a tolerance written .008: three figures before it lost their point"_s,
            DecimalStyle::leadingPoint, QRegularExpression(u"^(\\d{3})(?=\\s*[±+]\\s?\\.\\d)"_s),
            always(u".\\1"_s)},
        {u"figure for diameter in a position frame"_s,
            u"the cell after a position or concentricity symbol holds a diameter; a figure glued "
            u"where no size can stand is its sign"_s,
            std::nullopt,
            QRegularExpression(u"(?<=^[⊕◎]\\s)(?:[289](?=\\.\\d{2,})|[29](?=\\d[.,]\\d))"_s),
            always(u"Ø"_s)},
        {u"dash for point"_s, u"no size is negative: a dash before a size and its tolerance"_s,
            std::nullopt, QRegularExpression(u"^[-~](\\d+)(?=\\s*[±+]\\s?\\.\\d)"_s),
            always(u".\\1"_s)},
        {u"V for depth"_s,
            u"the depth sign, which the engine has no letter for, before a decimal size; before "
            u"a whole one where the glyph has the sign's bar (at its foot, or at its head with "
            u"the arrow hanging from it by a stem)"_s,
            std::nullopt, QRegularExpression(u"(^|\\s)V\\s?(?=([.,]\\d|\\d+[.,]\\d)|\\d)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                const qsizetype at = m.capturedStart() + m.captured(1).size();
                if (m.capturedLength(2) == 0 && !t.evidence.value(at).barBelow)
                    return std::nullopt;
                return m.captured(1) + u"↧"_s;
            }},
        {u"doubted scraps before a callout"_s,
            u"a word of one to three signs, no figure among them, that the engine doubted every "
            u"character of, before a callout: the strokes of a leader, a brace or a border"_s,
            std::nullopt,
            QRegularExpression(u"^([^\\d\\sØ⌴↧±]{1,3})\\s+(?=\\d+\\s?[xX]|[Ø⌴↧R]|[.,]?\\d)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                for (qsizetype i = 0; i < m.capturedLength(1); ++i) {
                    if (!doubtful(t, i))
                        return std::nullopt;
                }
                return QString();
            }},
        {u"decimal mark lost (metric)"_s,
            u"a metric page, in a frame or after a sign: a tolerance that lost its comma; "
            u"elsewhere a leading zero may be a diameter sign (042 is Ø42)"_s,
            DecimalStyle::leadingZero,
            QRegularExpression(u"(^|\\s)([+\\-±]?)(0)(\\d+)(?=\\s|$|/\\d*\\.\\d)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                if (m.captured(2).isEmpty() && !m.captured(4).startsWith(u'0') && !inFrame(t.text))
                    return std::nullopt;
                return m.captured(1) + m.captured(2) + u"0."_s + m.captured(4);
            }},
        {u"decimal point lost (inch)"_s,
            u"an inch page writes .06: a word of figures led by a zero, among figures and signs "
            u"or in a frame, lost its point (beside words it is a label: REV 03)"_s,
            DecimalStyle::leadingPoint,
            QRegularExpression(u"(^|\\s)([+\\-±]?)(0)(\\d+)(?=\\s|$|/\\d*\\.\\d)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                static const QRegularExpression word(u"[A-Za-z]{2,}"_s);
                if (!inFrame(t.text) && word.match(t.text).hasMatch())
                    return std::nullopt;
                return m.captured(1) + m.captured(2) + u".0"_s + m.captured(4);
            }},
        {u"figure for a frame's symbol"_s,
            u"an inch page, a lone figure with a stroke or £ before a tolerance .01: the "
            u"parallelogram of flatness read as a 7"_s,
            DecimalStyle::leadingPoint,
            QRegularExpression(u"^[|\\[/\\\\LZ£]{0,2}\\d[\\s|]+(?=\\.\\d+(?:\\s|$|/))"_s),
            always(QString())},
        {u"4, £ or ¥ for plus-minus"_s,
            u"£ and ¥ are in no callout; a 4 only where the engine doubted it or its glyph ends in "
            u"a bar apart from the rest; and the tolerance is written as its size is"_s,
            std::nullopt,
            QRegularExpression(u"^(.*?\\d*\\.(\\d+))\\s+((?:[£¥]4?|4))\\s?(\\.\\d+)(?=\\s+↧|$)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                if (m.captured(4).size() - 1 != m.captured(2).size())
                    return std::nullopt;
                if (m.captured(3) == u"4"_s && !doubtful(t, m.capturedStart(3))
                    && !t.evidence.value(m.capturedStart(3)).barBelow)
                    return std::nullopt;
                return m.captured(1) + u" ±"_s + m.captured(4);
            }},
        {u"star for a sign"_s,
            u"a star, in no callout, where a tolerance's sign stands: + when a lower deviation "
            u"follows, else ±"_s,
            std::nullopt, QRegularExpression(u"(?<=\\d)\\s*\\*\\s?(?=[.,]?\\d)"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                static const QRegularExpression lower(u"\\s-\\s?[.,]?\\d"_s);
                const bool lowerFollows = lower.match(t.text, m.capturedEnd()).hasMatch();
                return lowerFollows ? u" +"_s : u" ±"_s;
            }},
        {u"pound or yen after a sign"_s,
            u"£ and ¥ are in no callout: glued after a tolerance's sign, they are that sign's "
            u"glyph read a second time"_s,
            std::nullopt, QRegularExpression(u"(?<=[±+\\-])\\s?[£¥](?=[.,]?\\d)"_s),
            always(QString())},
        {u"plus with a bar under it"_s,
            u"the glyph: a bar under the plus sign at the foot of the line is the plus-minus "
            u"sign's"_s,
            std::nullopt, QRegularExpression(u"\\+"_s),
            [](const QRegularExpressionMatch &m, const Evidenced &t) -> std::optional<QString> {
                const qsizetype at = m.capturedStart();
                if (at >= t.evidence.size() || !t.evidence[at].barBelow)
                    return std::nullopt;
                return u"±"_s;
            }},
    };
    return table;
}

} // namespace

TesseractEngine::EvidencedText TesseractEngine::repair(
    const EvidencedText &read, DecimalStyle style)
{
    EvidencedText t = read;
    if (!t.evidence.isEmpty() && t.evidence.size() != t.text.size())
        t.evidence.clear();
    // A frame read whole is composed anew from its cells: its strokes are the evidence.
    if (const QString composed = frameReadWhole(t.text); composed != t.text)
        t = {composed, {}};
    for (const RepairRule &rule : rules()) {
        if (rule.page && *rule.page != style)
            continue;
        const QString before = t.text;
        replaceWhere(t, rule.pattern, rule.replace);
        if (t.text != before)
            qCDebug(lcRecognition) << "OCR repair:" << rule.name << before << "→" << t.text;
    }
    t.text.replace(u'—', u'-');
    return t;
}

QString TesseractEngine::repairReading(const QString &text, DecimalStyle style)
{
    return repair({text, {}}, style).text;
}

QList<std::pair<QString, QString>> TesseractEngine::repairRules()
{
    QList<std::pair<QString, QString>> list {
        {u"frame read whole"_s, u"three or more cell strokes of a feature control frame"_s}};
    for (const RepairRule &rule : rules())
        list.append({rule.name, rule.evidence});
    return list;
}

QJsonObject TesseractEngine::toAnswer(const QList<OcrToken> &tokens)
{
    QJsonArray detections;
    for (const OcrToken &t : tokens) {
        QJsonArray points;
        for (const QPointF &p : t.points)
            points.append(QJsonObject {{u"x"_s, p.x()}, {u"y"_s, p.y()}});
        QJsonObject prediction {{u"text"_s, t.text}, {u"confidence"_s, t.confidence}};
        if (t.freeStandingSize)
            prediction.insert(u"free_standing_size"_s, true);
        detections.append(QJsonObject {
            {u"text_prediction"_s, prediction},
            {u"bounding_box"_s, QJsonObject {{u"points"_s, points}}},
        });
    }
    return QJsonObject {{u"data"_s, QJsonArray {QJsonObject {{u"text_detections"_s, detections}}}}};
}

} // namespace markora
