#include "services/recognition/pdf_region_extractor.h"

#include "common/logging.h"
#include "services/recognition/ocr_answer_parser.h"

#include <QHash>
#include <QRegularExpression>

#include <poppler-qt6.h>

#include <algorithm>
#include <array>
#include <vector>
#include <cmath>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Reading directions of a word, as quarter turns clockwise from left-to-right text.
constexpr int kUnknownDirection = -1;

// One word of the text layer as the PDF library splits it. Slanted and rotated text comes
// apart into several words (one per direction change the library notices), which the
// grouping below puts together again.
struct Piece
{
    QString text;
    QRectF box; // page points
    int direction = kUnknownDirection;
    double size = 0; // extent across the reading direction: the font's height
};

// Coordinates in the frame of text read in `direction`: `along` grows in reading order,
// `across` grows from the top of the glyphs to their feet.
struct FrameBox
{
    double along0 = 0, along1 = 0, across0 = 0, across1 = 0;
    double acrossCentre() const { return (across0 + across1) / 2; }
};

FrameBox toFrame(const QRectF &r, int direction)
{
    switch (direction) {
    case 1: // top to bottom, glyph tops face right
        return {r.top(), r.bottom(), -r.right(), -r.left()};
    case 2:
        return {-r.right(), -r.left(), -r.bottom(), -r.top()};
    case 3: // bottom to top, glyph tops face left
        return {-r.bottom(), -r.top(), r.left(), r.right()};
    default:
        return {r.left(), r.right(), r.top(), r.bottom()};
    }
}

int directionOf(const Poppler::TextBox &word)
{
    const qsizetype n = word.text().size();
    if (n < 2)
        return kUnknownDirection;
    const QPointF first = word.charBoundingBox(0).center();
    const QPointF last = word.charBoundingBox(int(n - 1)).center();
    const double dx = last.x() - first.x();
    const double dy = last.y() - first.y();
    if (std::abs(dx) >= std::abs(dy))
        return dx >= 0 ? 0 : 2;
    return dy >= 0 ? 1 : 3;
}

double sizeOf(const QRectF &box, int direction)
{
    if (direction == 0 || direction == 2)
        return box.height();
    if (direction == 1 || direction == 3)
        return box.width();
    return std::max(box.width(), box.height());
}

struct UnionFind
{
    std::vector<int> parent;
    explicit UnionFind(int n) : parent(size_t(n)) { std::iota(parent.begin(), parent.end(), 0); }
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
    int direction = a.direction != kUnknownDirection ? a.direction : b.direction;
    if (direction == kUnknownDirection)
        direction = 0;
    const FrameBox fa = toFrame(a.box, direction);
    const FrameBox fb = toFrame(b.box, direction);
    const double size = std::min(a.size, b.size);
    const double gapAlong = std::max(fa.along0, fb.along0) - std::min(fa.along1, fb.along1);
    const double gapAcross = std::max(fa.across0, fb.across0) - std::min(fa.across1, fb.across1);
    const bool crossed = a.direction != kUnknownDirection && b.direction != kUnknownDirection
                         && a.direction != b.direction;
    // Words the library read in different directions are pieces of one slanted text only
    // when they touch.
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
    int host = -1;          // the line a tolerance belongs to
};

// One callout of a group of words: its text and the words it is made of.
struct Composed
{
    QString text;
    QList<int> pieces;
};

QString joinPieces(const QList<Piece> &all, const QList<FrameBox> &frames, const QList<int> &order,
                   double size)
{
    QString text;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const Piece &piece = all[order[k]];
        if (k > 0) {
            const FrameBox &previous = frames[order[k - 1]];
            const FrameBox &current = frames[order[k]];
            const bool sameLine = std::abs(previous.acrossCentre() - current.acrossCentre())
                                  < 0.45 * size;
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
    std::array<qsizetype, 4> votes {};
    for (int i : members) {
        if (all[i].direction != kUnknownDirection)
            votes[size_t(all[i].direction)] += all[i].text.size();
    }
    const int direction = int(std::max_element(votes.begin(), votes.end()) - votes.begin());

    QList<FrameBox> frames(all.size());
    double size = 0;
    for (int i : members) {
        frames[i] = toFrame(all[i].box, direction);
        size = std::max(size, all[i].size);
    }
    QList<int> byAcross = members;
    std::sort(byAcross.begin(), byAcross.end(), [&](int a, int b) {
        return frames[a].acrossCentre() < frames[b].acrossCentre();
    });
    QList<Line> lines;
    for (int i : byAcross) {
        const double centre = frames[i].acrossCentre();
        if (!lines.isEmpty() && std::abs(lines.last().across - centre) < 0.45 * size) {
            Line &line = lines.last();
            line.pieces.append(i);
            line.across = (line.across * double(line.pieces.size() - 1) + centre)
                          / double(line.pieces.size());
        } else {
            lines.append({{i}, centre, 0, {}, false, -1});
        }
    }
    for (Line &line : lines) {
        std::sort(line.pieces.begin(), line.pieces.end(),
                  [&](int a, int b) { return frames[a].along0 < frames[b].along0; });
        line.along0 = frames[line.pieces.first()].along0;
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
        for (qsizetype k = 1; k < stack.size(); ++k) {
            const Line &line = lines[stack[k]];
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
        callouts.append({joinPieces(all, frames, order, size), order});
    }
    return callouts;
}

// The text layer holds every word of the sheet: notes, and on 3D views the words of notes and
// labels that run into callouts. Text with two words or more is a sentence, not a callout; a
// stray word beside a value is dropped from it.
std::optional<QString> withoutProse(const QString &text)
{
    static const QRegularExpression word(u"\\b[A-Za-z]{3,}\\b"_s);
    static const QStringList calloutWords {
        u"MAX"_s, u"MIN"_s, u"THRU"_s, u"DEEP"_s, u"TYP"_s, u"BSC"_s, u"UNC"_s,
        u"UNF"_s, u"UNEF"_s, u"DIA"_s, u"DEG"_s, u"RAD"_s, u"REF"_s, u"HEX"_s};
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
    if (noteNumber.match(kept).hasMatch())
        return std::nullopt;
    return kept;
}

} // namespace

PdfRegionExtractor &PdfRegionExtractor::instance()
{
    static PdfRegionExtractor extractor;
    return extractor;
}

std::optional<QList<DetectedFeature>> PdfRegionExtractor::extractFeatures(
    const QString &pdfPath, int pageIndex, const QRectF &region) const
{
    // A document is never shared between threads: each call opens its own (about a
    // millisecond).
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfPath);
    if (!document || document->isLocked() || pageIndex < 0 || pageIndex >= document->numPages())
        return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = document->page(pageIndex);
    if (!page)
        return std::nullopt;
    const QSizeF pageSize = page->pageSizeF();
    if (pageSize.isEmpty())
        return std::nullopt;

    QList<Piece> pieces;
    for (const std::unique_ptr<Poppler::TextBox> &word : page->textList()) {
        const QString text = word->text().trimmed();
        if (text.isEmpty())
            continue;
        const QRectF box = word->boundingBox();
        const QPointF centre(box.center().x() / pageSize.width(),
                             box.center().y() / pageSize.height());
        if (!region.contains(centre))
            continue;
        const int direction = directionOf(*word);
        pieces.append({text, box, direction, sizeOf(box, direction)});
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
                box = box.isNull() ? pieces[i].box : box.united(pieces[i].box);
            const QRectF fractions(box.left() / pageSize.width(), box.top() / pageSize.height(),
                                   box.width() / pageSize.width(),
                                   box.height() / pageSize.height());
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
    for (const Callout &callout : callouts) {
        const std::optional<QString> cleaned = withoutProse(callout.text);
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
    }
    qCDebug(lcRecognition) << "text layer:" << pieces.size() << "words," << callouts.size()
                         << "callouts," << features.size() << "features";
    // Stroked or scanned sheets still carry a title block or notes as text; when nothing in
    // the region reads as a characteristic, the image route gets its turn.
    if (features.isEmpty())
        return std::nullopt;
    return features;
}

} // namespace markora
