#include "services/recognition/pdf_region_extractor.h"

#include "common/logging.h"
#include "services/recognition/drawing_units.h"
#include "services/recognition/ocr_answer_parser.h"
#include "services/recognition/text_layer_reader.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// One word of the text layer, as the reader gives it.
using Piece = TextRun;

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Coordinates in the frame of text read along `right`: `along` grows in reading order,
// `across` grows from the top of the glyphs to their feet.
struct FrameBox
{
    double along0 = 0, along1 = 0, across0 = 0, across1 = 0;
    double acrossCentre() const { return (across0 + across1) / 2; }
};

struct Frame
{
    QPointF right {1, 0};
    QPointF up {0, -1};
};

FrameBox toFrame(const Piece &piece, const Frame &frame)
{
    FrameBox f {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
    for (const QPointF &c : piece.corners()) {
        const double along = dot(c, frame.right);
        const double across = -dot(c, frame.up);
        f.along0 = std::min(f.along0, along);
        f.along1 = std::max(f.along1, along);
        f.across0 = std::min(f.across0, across);
        f.across1 = std::max(f.across1, across);
    }
    return f;
}

Frame frameOf(const Piece &piece)
{
    return {piece.right, piece.up};
}

struct UnionFind
{
    std::vector<int> parent;
    explicit UnionFind(int n)
        : parent(size_t(n))
    {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int i)
    {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    }
    void join(int a, int b) { parent[size_t(find(a))] = find(b); }
};

// Two words belong to one callout when they follow each other on a line (a gap of about a
// character) or sit on neighbouring lines (a tolerance stack, the rows of a frame).
bool belongTogether(const Piece &a, const Piece &b)
{
    // The longer word's direction is the better measured one.
    const Frame frame = frameOf(a.text.size() >= b.text.size() ? a : b);
    const FrameBox fa = toFrame(a, frame);
    const FrameBox fb = toFrame(b, frame);
    const double size = std::min(a.size, b.size);
    const double gapAlong = std::max(fa.along0, fb.along0) - std::min(fa.along1, fb.along1);
    const double gapAcross = std::max(fa.across0, fb.across0) - std::min(fa.across1, fb.across1);
    // Words in different directions belong together only when they touch.
    const bool crossed = TextRun::angleBetween(a.angle, b.angle) > TextRun::kSameDirection;
    // A datum letter sits a frame cell away from the tolerance before it.
    const auto isLetter = [](const Piece &p) { return p.text.size() == 1 && p.text[0].isUpper(); };
    const bool datum = isLetter(a) != isLetter(b);
    const double alongLimit = crossed ? 0.35 * size : (datum ? 1.5 : 0.9) * size;
    const double acrossLimit = crossed ? 0.35 * size : 0.3 * size;
    return gapAlong <= alongLimit && gapAcross <= acrossLimit;
}

struct Line
{
    QList<int> pieces; // ordered along the reading direction
    double across = 0;
    double along0 = 0;
    QString text;
    bool tolerance = false; // "+0.10", "-.000", "±0.05", "0": half of a tolerance stack
    bool limit = false; // the lower limit under the upper one
    bool fitHole = false; // the hole's tolerance class over the shaft's ("H7" over "k6")
    int host = -1; // the line a tolerance, a lower limit or a lone sign belongs to
    double along1 = 0;
};

// One callout of a group of words: its text and the words it is made of.
struct Composed
{
    QString text;
    QList<int> pieces;
};

QString joinPieces(
    const QList<Piece> &all, const QList<FrameBox> &frames, const QList<int> &order, double size)
{
    QString text;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const Piece &piece = all[order[k]];
        if (k > 0) {
            const FrameBox &previous = frames[order[k - 1]];
            const FrameBox &current = frames[order[k]];
            const bool sameLine
                = std::abs(previous.acrossCentre() - current.acrossCentre()) < 0.45 * size;
            const double gap = current.along0 - previous.along1;
            if (!sameLine || gap > 0.2 * std::min(piece.size, all[order[k - 1]].size))
                text += u' ';
        }
        text += piece.text;
    }
    return text.simplified();
}

bool isToleranceText(const QString &text)
{
    static const QRegularExpression tolerance(u"^(?:[+\\-±]\\s?\\d*[.,]?\\d+|0(?:[.,]0+)?)$"_s);
    return tolerance.match(text).hasMatch();
}

// Reads one group of words as callouts. Each line of the group is a callout of its own (the
// lines of a hole callout, the rows of a composite frame) except the halves of a tolerance
// stack, which join the nominal beside them where they start: "4.00" with "+0.10" over
// "-0.20" reads "4.00 +0.10 -0.20".
QList<Composed> composeCallouts(const QList<Piece> &all, const QList<int> &members)
{
    // The direction most of the text runs in decides the frame.
    int leader = members.first();
    qsizetype leaderVotes = -1;
    for (int i : members) {
        qsizetype votes = 0;
        for (int j : members) {
            if (TextRun::angleBetween(all[i].angle, all[j].angle) < TextRun::kSameDirection)
                votes += all[j].text.size();
        }
        if (votes > leaderVotes) {
            leaderVotes = votes;
            leader = i;
        }
    }
    const Frame frame = frameOf(all[leader]);

    QList<FrameBox> frames(all.size());
    double size = 0;
    for (int i : members) {
        frames[i] = toFrame(all[i], frame);
        size = std::max(size, all[i].size);
    }
    QList<int> byAcross = members;
    std::sort(byAcross.begin(), byAcross.end(),
        [&](int a, int b) { return frames[a].acrossCentre() < frames[b].acrossCentre(); });
    QList<Line> lines;
    for (int i : byAcross) {
        const double centre = frames[i].acrossCentre();
        if (!lines.isEmpty() && std::abs(lines.last().across - centre) < 0.45 * size) {
            Line &line = lines.last();
            line.pieces.append(i);
            line.across = (line.across * double(line.pieces.size() - 1) + centre)
                / double(line.pieces.size());
        } else {
            Line line;
            line.pieces = {i};
            line.across = centre;
            line.along1 = std::numeric_limits<double>::lowest();
            lines.append(line);
        }
    }
    for (Line &line : lines) {
        std::sort(line.pieces.begin(), line.pieces.end(),
            [&](int a, int b) { return frames[a].along0 < frames[b].along0; });
        line.along0 = frames[line.pieces.first()].along0;
        for (int i : line.pieces)
            line.along1 = std::max(line.along1, frames[i].along1);
        line.text = joinPieces(all, frames, line.pieces, size);
        line.tolerance = isToleranceText(line.text);
    }
    // A tolerance half belongs to the nearest line above or below that is not one itself and
    // starts before it.
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (!lines[l].tolerance)
            continue;
        double nearest = 2.5 * size;
        for (qsizetype h = 0; h < lines.size(); ++h) {
            const double distance = std::abs(lines[h].across - lines[l].across);
            if (!lines[h].tolerance && lines[h].along0 < lines[l].along0 + 0.5 * size
                && distance < nearest) {
                nearest = distance;
                lines[l].host = int(h);
            }
        }
    }

    // A fit written as a stack, the hole's class over the shaft's, right of the size: the
    // shaft's class ends the size's line and the hole's stands alone just over it.
    static const QRegularExpression holeClass(u"^[A-Z]{1,2}\\d{1,2}$"_s);
    static const QRegularExpression endsWithShaftClass(u"\\s?[a-z]{1,2}\\d{1,2}$"_s);
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (lines[l].host >= 0 || !holeClass.match(lines[l].text).hasMatch())
            continue;
        for (qsizetype h = 0; h < lines.size(); ++h) {
            const Line &shaft = lines[h];
            const double below = shaft.across - lines[l].across;
            if (h == l || shaft.host >= 0 || shaft.pieces.size() < 2 || below < 0.5 * size
                || below > 1.6 * size || !endsWithShaftClass.match(shaft.text).hasMatch()
                || std::abs(frames[shaft.pieces.last()].along0 - lines[l].along0) > 0.6 * size)
                continue;
            lines[l].host = int(h);
            lines[l].fitHole = true;
            break;
        }
    }

    // A limit dimension stacks its upper limit over its lower one: two numbers of one form,
    // one under the other, that differ by a tolerance.
    static const QRegularExpression plainNumber(u"^\\d*[.,](\\d+)$"_s);
    static const QRegularExpression sign(
        u"^(?:[\u00D8\u2300\u2205]|S[\u00D8R]|C?R|[\u2334\u2335\u21A7])$"_s);
    for (qsizetype l = 0; l + 1 < lines.size(); ++l) {
        // A sign before the pair may sit between its lines.
        qsizetype next = l + 1;
        while (next + 1 < lines.size() && sign.match(lines[next].text).hasMatch())
            ++next;
        Line &upper = lines[l];
        Line &lower = lines[next];
        if (upper.tolerance || lower.tolerance || upper.host >= 0 || lower.host >= 0
            || std::abs(upper.along0 - lower.along0) > 0.5 * size
            || lower.across - upper.across > 1.5 * size)
            continue;
        const QRegularExpressionMatch a = plainNumber.match(upper.text);
        const QRegularExpressionMatch b = plainNumber.match(lower.text);
        if (!a.hasMatch() || !b.hasMatch() || a.captured(1).size() != b.captured(1).size())
            continue;
        const double hi = QString(upper.text).replace(u',', u'.').toDouble();
        const double lo = QString(lower.text).replace(u',', u'.').toDouble();
        if (hi <= 0 || lo <= 0 || std::min(hi, lo) < 0.8 * std::max(hi, lo))
            continue;
        lower.host = int(l);
        lower.limit = true;
    }
    // A size sign standing alone ("R" before a stacked limit pair) belongs to the nearest line
    // that starts where it ends.
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (lines[l].host >= 0 || !sign.match(lines[l].text).hasMatch())
            continue;
        double nearest = 1.5 * size;
        for (qsizetype h = 0; h < lines.size(); ++h) {
            const double distance = std::abs(lines[h].across - lines[l].across);
            if (h != l && lines[h].host < 0 && !lines[h].tolerance
                && !sign.match(lines[h].text).hasMatch()
                && std::abs(lines[h].along0 - lines[l].along1) < 0.5 * size && distance < nearest) {
                nearest = distance;
                lines[l].host = int(h);
            }
        }
    }

    QList<Composed> callouts;
    for (qsizetype h = 0; h < lines.size(); ++h) {
        if (lines[h].host >= 0)
            continue;
        // The host line and its stack, top to bottom; a line further along than everything so
        // far follows it, one that starts before it is merged in where the text starts.
        QList<qsizetype> stack;
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (l == h || lines[l].host == h)
                stack.append(l);
        }
        QList<int> order = lines[stack.first()].pieces;
        double orderStart = lines[stack.first()].along0;
        const Line *lowerLimit = nullptr;
        const Line *hole = nullptr;
        for (qsizetype k = 1; k < stack.size(); ++k) {
            const Line &line = lines[stack[k]];
            if (line.limit) {
                lowerLimit = &line;
                continue;
            }
            if (line.fitHole) {
                hole = &line;
                continue;
            }
            if (line.along0 >= orderStart + 0.5 * size) {
                order += line.pieces;
                continue;
            }
            QList<int> merged;
            for (int i : line.pieces) {
                if (frames[i].along0 < orderStart - 0.2 * size)
                    merged.append(i);
            }
            merged += order;
            for (int i : line.pieces) {
                if (frames[i].along0 >= orderStart - 0.2 * size)
                    merged.append(i);
            }
            order = merged;
            orderStart = std::min(orderStart, line.along0);
        }
        QString text = joinPieces(all, frames, order, size);
        if (lowerLimit) {
            text += u'/' + lowerLimit->text;
            order += lowerLimit->pieces;
        }
        if (hole) {
            static const QRegularExpression shaftClass(u"\\s?([a-z]{1,2}\\d{1,2})$"_s);
            text.replace(shaftClass, u" "_s + hole->text + u"/\\1"_s);
            order += hole->pieces;
        }
        // The two classes of a fit read side by side, in either order, are the fit
        // "H7/k6": the stack's halves on one line.
        static const QRegularExpression holeThenShaft(
            u"\\s([A-Z]{1,2}\\d{1,2})\\s([a-z]{1,2}\\d{1,2})$"_s);
        static const QRegularExpression shaftThenHole(
            u"\\s([a-z]{1,2}\\d{1,2})\\s([A-Z]{1,2}\\d{1,2})$"_s);
        text.replace(holeThenShaft, u" \\1/\\2"_s);
        text.replace(shaftThenHole, u" \\2/\\1"_s);
        callouts.append({text, order});
    }
    return callouts;
}

// A general note that applies a frame to the part ("4. .06 A B C APPLIES TO ALL
// UNTOLERANCED SURFACES") is a characteristic of its own: its frame.
std::optional<QString> frameOfGeneralNote(const QString &text)
{
    static const QRegularExpression generalFrame(
        u"^\\(?\\d{1,2}[.)]\\s+(\\S*\\d\\S*(?:\\s+[A-Z])*)\\s+APPLIES\\s+TO\\b"_s);
    const QRegularExpressionMatch m = generalFrame.match(text);
    return m.hasMatch() ? std::optional<QString>(m.captured(1)) : std::nullopt;
}

// The text layer holds every word of the sheet: notes, and on 3D views the words of notes and
// labels that run into callouts. Text with two words or more is a sentence, not a callout; a
// stray word beside a value is dropped from it.
std::optional<QString> withoutProse(const QString &text)
{
    static const QRegularExpression word(u"\\b[A-Za-z]{3,}\\b"_s);
    static const QStringList calloutWords {u"MAX"_s, u"MIN"_s, u"THRU"_s, u"DEEP"_s, u"TYP"_s,
        u"BSC"_s, u"UNC"_s, u"UNF"_s, u"UNEF"_s, u"DIA"_s, u"DEG"_s, u"RAD"_s, u"REF"_s, u"HEX"_s};
    int prose = 0;
    QString kept = text;
    QRegularExpressionMatchIterator it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (calloutWords.contains(m.captured(0).toUpper()))
            continue;
        ++prose;
        kept.replace(m.captured(0), QString());
    }
    if (prose >= 2)
        return std::nullopt;
    kept = kept.simplified();
    // The number of a note ("4.") or of a flag ("(2"), left when its words are gone.
    static const QRegularExpression noteNumber(u"^\\(?\\d{1,2}[.)]?$"_s);
    // A sheet number ("SHEET 1 OF 2").
    static const QRegularExpression sheetNumber(
        u"^\\d+\\s+OF\\s+\\d+$"_s, QRegularExpression::CaseInsensitiveOption);
    if (noteNumber.match(kept).hasMatch() || sheetNumber.match(kept).hasMatch())
        return std::nullopt;
    return kept;
}

} // namespace

PdfRegionExtractor &PdfRegionExtractor::instance()
{
    static PdfRegionExtractor extractor(TextLayerReader::preferred());
    return extractor;
}

PdfRegionExtractor::PdfRegionExtractor(const TextLayerReader &reader)
    : m_reader(reader)
{
}

namespace {

std::optional<QString> unitOfRuns(const QList<Piece> &runs)
{
    QStringList texts;
    for (const Piece &run : runs)
        texts.append(run.text);
    return DrawingUnits::pageUnit(texts);
}

std::optional<QList<DetectedFeature>> featuresOf(
    const TextLayerPage &glyphs, const QRectF &region, const std::optional<QString> &unit)
{
    const QSizeF pageSize = glyphs.size;
    if (pageSize.isEmpty())
        return std::nullopt;

    QList<Piece> pieces;
    for (const Piece &run : std::as_const(glyphs.runs)) {
        const QPointF centre = run.box().center();
        if (region.contains(QPointF(centre.x() / pageSize.width(), centre.y() / pageSize.height())))
            pieces.append(run);
    }
    const bool anyDigit = std::any_of(pieces.begin(), pieces.end(), [](const Piece &p) {
        return std::any_of(p.text.begin(), p.text.end(), [](QChar c) { return c.isDigit(); });
    });
    if (!anyDigit)
        return std::nullopt;

    UnionFind groups(int(pieces.size()));
    for (int a = 0; a < pieces.size(); ++a) {
        for (int b = a + 1; b < pieces.size(); ++b) {
            if (belongTogether(pieces[a], pieces[b]))
                groups.join(a, b);
        }
    }
    QList<QList<int>> members;
    QHash<int, qsizetype> slotOfRoot;
    for (int i = 0; i < pieces.size(); ++i) {
        const int root = groups.find(i);
        auto it = slotOfRoot.find(root);
        if (it == slotOfRoot.end()) {
            it = slotOfRoot.insert(root, members.size());
            members.append(QList<int>());
        }
        members[*it].append(i);
    }

    struct Callout
    {
        QString text;
        QRectF box;
    };
    QList<Callout> callouts;
    for (const QList<int> &group : members) {
        for (const Composed &composed : composeCallouts(pieces, group)) {
            QRectF box;
            for (int i : composed.pieces)
                box = box.isNull() ? pieces[i].box() : box.united(pieces[i].box());
            const QRectF fractions(box.left() / pageSize.width(), box.top() / pageSize.height(),
                box.width() / pageSize.width(), box.height() / pageSize.height());
            callouts.append({composed.text, fractions});
        }
    }
    // Reading order of the page: top to bottom, then left to right.
    std::sort(callouts.begin(), callouts.end(), [](const Callout &a, const Callout &b) {
        if (std::abs(a.box.top() - b.box.top()) > 0.01)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });

    QList<DetectedFeature> features;
    qsizetype fromNotes = 0;
    for (const Callout &callout : callouts) {
        qCDebug(lcRecognition) << "text layer callout" << callout.text;
        const std::optional<QString> noteFrame = frameOfGeneralNote(callout.text);
        const std::optional<QString> cleaned = noteFrame ? noteFrame : withoutProse(callout.text);
        if (!cleaned)
            continue;
        const QString text = OcrAnswerParser::normalizeOcrToken(*cleaned);
        if (OcrAnswerParser::shouldSkip(text))
            continue;
        std::optional<DetectedFeature> feature
            = OcrAnswerParser::featureFromCallout(text, callout.box);
        // Text the parser reads as nothing to inspect (drawing numbers, notes, reference
        // values) is left out: the text layer holds every word of the sheet.
        if (!feature || (feature->criticality == u"informational"_s && !feature->gdtSymbol))
            continue;
        feature->balloonNumber = int(features.size()) + 1;
        features.append(*feature);
        if (noteFrame)
            ++fromNotes;
    }
    qCDebug(lcRecognition) << "text layer:" << pieces.size() << "words," << callouts.size()
                           << "callouts," << features.size() << "features";
    // Stroked or scanned sheets still carry a title block or notes as text; when nothing in
    // the region but the notes reads as a characteristic, the image route gets its turn.
    if (features.size() == fromNotes)
        return std::nullopt;
    // The unit comes from the whole page: its notes and title block lie outside most regions.
    DrawingUnits::label(features, unit);
    return features;
}

} // namespace

PdfRegionExtractor::Reading PdfRegionExtractor::read(
    const QString &pdfPath, int pageIndex, const QRectF &region) const
{
    const std::optional<TextLayerPage> page = m_reader.readPage(pdfPath, pageIndex);
    if (!page)
        return {};
    Reading reading;
    reading.unit = unitOfRuns(page->runs);
    reading.features = featuresOf(*page, region, reading.unit);
    return reading;
}

std::optional<QString> PdfRegionExtractor::pageUnit(const QString &pdfPath, int pageIndex) const
{
    const std::optional<TextLayerPage> page = m_reader.readPage(pdfPath, pageIndex);
    return page ? unitOfRuns(page->runs) : std::nullopt;
}

std::optional<QList<DetectedFeature>> PdfRegionExtractor::extractFeatures(
    const QString &pdfPath, int pageIndex, const QRectF &region) const
{
    return read(pdfPath, pageIndex, region).features;
}

} // namespace markora
