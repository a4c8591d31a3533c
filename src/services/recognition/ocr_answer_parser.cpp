#include "services/recognition/ocr_answer_parser.h"

#include "common/lenient_number.h"
#include "common/logging.h"
#include "models/parsed_dimension.h"
#include "services/recognition/drawing_units.h"
#include "services/recognition/engineering_dimension_parser.h"
#include "services/recognition/gdt_detector.h"
#include "services/recognition/text_pattern.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

constexpr double kMinConfidence = 0.5;
constexpr double kRowTolerance = 0.025;
constexpr double kDatumRowTolerance = 0.08;
constexpr double kGapLimit = 0.1;
constexpr double kDatumGapLimit = 0.15;
constexpr double kOverlapAllowance = -0.05;
constexpr double kColumnTolerance = 0.04;
constexpr double kStackGap = 0.04;
constexpr double kReadingRowTolerance = 0.03;
constexpr qsizetype kMaxCalloutLength = 40;

// GD&T glyphs that let a token take its neighbours into one frame; the skip rule also accepts
// the brackets of basic dimensions.
constexpr QStringView kMergeGlyphs = u"\u2299\u2295\u25CE\u2225\u22A5\u2220\u2312\u2313\u2261\u25CB"
                                     u"\u232D\u23E5\u2197\u21D7\u25A1\u27F6\u2316\u232F\u2330/";
constexpr QStringView kKeepGlyphs = u"\u2299\u2295\u25CE\u2225\u22A5\u2220\u2312\u2313\u2261\u25CB"
                                    u"\u232D\u23E5\u2197\u21D7\u25A1\u27F6\u2316\u232F\u2330/[]";

struct Token
{
    QString text;
    double confidence = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    // The reader found this bare whole number standing free, as a size does.
    bool freeStandingSize = false;
    // Its box's first edge (the text's baseline direction, in the answer's point order) runs
    // up or down the page.
    bool readUpright = false;
};

// What the merge needs to know of a token, worked out once instead of once per pair.
struct TokenTraits
{
    bool hasDigit = false;
    bool hasGlyph = false;
    bool isDatum = false;
    bool isToleranceLike = false;
    bool isSuffix = false;
    bool isPrefix = false;
    bool isSmallFraction = false; // "0.05" or ".05": a tolerance read as its own token
};

struct Group
{
    QStringList texts;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    bool freeStandingSize = false; // of a group of that one token
};

struct Patterns
{
    // \d*\.?\d+ is "\d*\.\d+ or \d+"; written atomically because what follows (a slash, or the
    // end) can never take a digit back, and the plain form splits digit runs quadratically.
    QRegularExpression toleranceLike = textPattern(
        u"^(?:[\u00B1+\\-]|(?:\\+?(?>\\d*\\.\\d+|\\d+)\\s*/\\s*[-+]?(?>\\d*\\.\\d+|\\d+))"
        u"|(?:0\\.\\d{1,4})|(?:\\.\\d+))$");
    QRegularExpression suffix
        = textPattern(u"^(?:[A-Z]\\d{1,2}|H[5-9]|g6|h6|k6|p6|\\([MLSP]\\)|mm|inch|deg|\u00B0)$",
            QRegularExpression::CaseInsensitiveOption);
    // Sizes and the signs before them: diameters in every spelling (Ø, ⌀, ∅, and SØ), radii
    // (R, SR, CR), counterbore, countersink and depth.
    QRegularExpression prefix
        = textPattern(u"^(?:\\d+X|[\u00D8\u2300\u2205]|S[\u00D8\u2300\u2205]|R|SR|CR|M\\d+|HEX"
                      u"|[\u2334\u2335\u21A7])$",
            QRegularExpression::CaseInsensitiveOption);
    QRegularExpression scale = textPattern(u"^\\d+\\s*:\\s*\\d+$");
    QRegularExpression keyword
        = textPattern(u"\\b(?:Ra|Rz|TYP|BSC|REF|HEX|M\\d+|G\\d+|H\\d+|g\\d+|h\\d+)\\b",
            QRegularExpression::CaseInsensitiveOption);
    QRegularExpression frameTolerance = textPattern(u"0\\.\\d+");
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

bool hasAsciiDigit(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isAsciiDigit);
}

bool containsAnyOf(QStringView text, QStringView set)
{
    return std::any_of(text.begin(), text.end(), [set](QChar c) { return set.contains(c); });
}

QString digitsAndPoints(QStringView text)
{
    QString kept;
    for (const QChar c : text) {
        if (isAsciiDigit(c) || c == u'.')
            kept += c;
    }
    return kept;
}

TokenTraits traitsOf(const QString &token)
{
    const Patterns &p = patterns();
    // "0,05" is a tolerance token as much as "0.05" is.
    const QString normalised = withDecimalPoints(token);
    TokenTraits t;
    t.hasDigit = hasAsciiDigit(normalised);
    t.hasGlyph = containsAnyOf(normalised, kMergeGlyphs);
    t.isDatum = normalised.size() == 1 && isAsciiUpper(normalised.front());
    t.isToleranceLike = p.toleranceLike.match(normalised).hasMatch();
    t.isSuffix = p.suffix.match(normalised).hasMatch();
    t.isPrefix = p.prefix.match(normalised).hasMatch();
    if (normalised.startsWith(u"0."_s) || normalised.startsWith(u'.')) {
        bool ok = false;
        const double value = digitsAndPoints(normalised).toDouble(&ok);
        t.isSmallFraction = ok && value < 1;
    }
    return t;
}

bool allowMerge(const TokenTraits &a, const TokenTraits &b)
{
    if (a.hasGlyph || b.isDatum || b.isToleranceLike || b.isSuffix || a.isPrefix
        || (!a.hasDigit && !b.hasDigit)) {
        return true;
    }
    // Two numbers join only when the second is a bare fraction, the usual tolerance token.
    if (a.hasDigit && b.hasDigit)
        return b.isSmallFraction;
    return false;
}

// Reading order: rows first (tops within 0.03 count as one row), then left to right. The
// comparison is not a strict weak ordering (rows chain), which std::sort may not be given, so
// a stable insertion sort does the work: it needs nothing of the comparison to terminate and
// keeps tokens that compare equal in answer order. Answers hold a few hundred tokens.
bool readsBefore(const Token &a, const Token &b)
{
    const double dy = a.y1 - b.y1;
    if (std::abs(dy) > kReadingRowTolerance)
        return dy < 0;
    return a.x1 < b.x1;
}

void sortIntoReadingOrder(QList<Token> &tokens)
{
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        Token moving = std::move(tokens[i]);
        qsizetype j = i;
        while (j > 0 && readsBefore(moving, tokens[j - 1])) {
            tokens[j] = std::move(tokens[j - 1]);
            --j;
        }
        tokens[j] = std::move(moving);
    }
}

enum class Read { ok, dropped, unreadable };

bool readNumber(const QJsonValue &value, double &target)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    target = value.toDouble();
    return true;
}

Read readToken(const QJsonValue &detection, int cropHeight, int cropWidth, Token &token)
{
    if (!detection.isObject())
        return Read::unreadable;
    const QJsonObject object = detection.toObject();

    const QJsonValue prediction = object.value(u"text_prediction"_s);
    if (!prediction.isUndefined() && !prediction.isNull() && !prediction.isObject())
        return Read::unreadable;
    const QJsonValue text = prediction.toObject().value(u"text"_s);
    const QJsonValue confidence = prediction.toObject().value(u"confidence"_s);
    if (!text.isUndefined() && !text.isNull() && !text.isString())
        return Read::unreadable;
    token.text = text.toString().trimmed();
    token.freeStandingSize = prediction.toObject().value(u"free_standing_size"_s).toBool();
    token.confidence = 0.0;
    if (!confidence.isUndefined() && !confidence.isNull()
        && !readNumber(confidence, token.confidence)) {
        return Read::unreadable;
    }
    if (token.text.isEmpty() || token.confidence < kMinConfidence)
        return Read::dropped;

    const QJsonArray points
        = object.value(u"bounding_box"_s).toObject().value(u"points"_s).toArray();
    if (points.size() == 4) {
        double xs[4];
        double ys[4];
        for (int k = 0; k < 4; ++k) {
            const QJsonObject point = points.at(k).toObject();
            if (!points.at(k).isObject() || !readNumber(point.value(u"x"_s), xs[k])
                || !readNumber(point.value(u"y"_s), ys[k])) {
                return Read::unreadable;
            }
        }
        // Measured in pixels where the crop's size is known: the points may be fractions.
        const double across = cropWidth > 0 && cropHeight > 0 && xs[1] <= 1 && ys[1] <= 1
            ? double(cropHeight) / double(cropWidth)
            : 1.0;
        token.readUpright = std::abs(ys[1] - ys[0]) * across > 2 * std::abs(xs[1] - xs[0]);
        token.x1 = *std::min_element(xs, xs + 4);
        token.y1 = *std::min_element(ys, ys + 4);
        token.x2 = *std::max_element(xs, xs + 4);
        token.y2 = *std::max_element(ys, ys + 4);
    } else {
        token.x1 = 0.0;
        token.y1 = 0.0;
        token.x2 = 0.1;
        token.y2 = 0.05;
    }

    if (cropWidth > 0 && cropHeight > 0 && (token.x2 > 1 || token.y2 > 1)) {
        const double w = cropWidth;
        const double h = cropHeight;
        token.x1 = std::clamp(token.x1 / w, 0.0, 1.0);
        token.x2 = std::clamp(token.x2 / w, 0.0, 1.0);
        token.y1 = std::clamp(token.y1 / h, 0.0, 1.0);
        token.y2 = std::clamp(token.y2 / h, 0.0, 1.0);
    }
    return Read::ok;
}

// `aspect` is the crop's height over its width (0 when not known): it turns a token's height
// into the units of its width.
QList<Group> mergeTokens(const QList<Token> &tokens, double aspect)
{
    QList<QString> normalised;
    QList<TokenTraits> traits;
    normalised.reserve(tokens.size());
    traits.reserve(tokens.size());
    for (const Token &token : tokens) {
        normalised.append(OcrAnswerParser::normalizeOcrToken(token.text).trimmed());
        traits.append(traitsOf(normalised.back()));
    }

    QList<bool> merged(tokens.size(), false);
    QList<Group> groups;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (merged[i])
            continue;
        const Token &first = tokens[i];
        Group g {{first.text}, first.x1, first.y1, first.x2, first.y2, first.freeStandingSize};
        // The first token's own text decides for the whole pass, however the group grows.
        const TokenTraits &a = traits[i];
        for (qsizetype j = i + 1; j < tokens.size(); ++j) {
            if (merged[j])
                continue;
            const Token &t = tokens[j];
            const TokenTraits &b = traits[j];
            const double rowDiff = std::abs((g.y1 + g.y2) / 2 - (t.y1 + t.y2) / 2);
            const double hGap = t.x1 - g.x2;
            const double rowTolerance = b.isDatum ? kDatumRowTolerance : kRowTolerance;
            // Words of one callout stand about half a letter's height apart; callouts that
            // share a row stand further apart than three heights.
            const auto thickness = [aspect](double x1, double y1, double x2, double y2) {
                return std::min(x2 - x1, (y2 - y1) * aspect);
            };
            const double letters = 3
                * std::max(thickness(first.x1, first.y1, first.x2, first.y2),
                    thickness(t.x1, t.y1, t.x2, t.y2));
            const double gapLimit = b.isDatum
                ? kDatumGapLimit
                : (aspect > 0 ? std::min(kGapLimit, letters) : kGapLimit);
            // The rows of a composite frame or a stacked pair lie closer than the row
            // tolerance on a tall page; tokens of one row share most of their height.
            const double shared = std::min(g.y2, t.y2) - std::max(g.y1, t.y1);
            const bool oneRow = b.isDatum || shared > 0.5 * std::min(g.y2 - g.y1, t.y2 - t.y1);
            // Text that runs up the page reads along its height: nothing joins it from the side.
            const auto runsUp = [aspect](const Token &token) {
                return token.readUpright
                    || (aspect > 0 && token.text.size() > 2
                        && (token.y2 - token.y1) * aspect > 1.5 * (token.x2 - token.x1));
            };
            // A frame's symbol opens a frame of its own: two frames side by side stay two.
            const bool secondFrame = a.hasGlyph && !normalised[j].isEmpty()
                && normalised[j].front() != u'/' && kMergeGlyphs.contains(normalised[j].front());
            if (rowDiff < rowTolerance && oneRow && hGap < gapLimit && hGap > kOverlapAllowance
                && !runsUp(first) && !runsUp(t) && !secondFrame && allowMerge(a, b)) {
                g.texts.append(t.text);
                g.freeStandingSize = false;
                g.x2 = t.x2;
                g.y1 = std::min(g.y1, t.y1);
                g.y2 = std::max(g.y2, t.y2);
                merged[j] = true;
                continue;
            }
            const double colDiff = std::abs((g.x1 + g.x2) / 2 - (t.x1 + t.x2) / 2);
            if (colDiff < kColumnTolerance) {
                const double vGap = t.y1 - g.y2;
                if (vGap >= 0 && vGap < kStackGap && !a.hasDigit && !b.hasDigit) {
                    g.texts.append(t.text);
                    g.freeStandingSize = false;
                    g.y2 = t.y2;
                    g.x1 = std::min(g.x1, t.x1);
                    g.x2 = std::max(g.x2, t.x2);
                    merged[j] = true;
                }
            }
        }
        groups.append(g);
    }
    return groups;
}

QString threeDecimals(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 3) : QString();
}

} // namespace

QList<DetectedFeature> OcrAnswerParser::parsePaddleOCR(
    const QJsonObject &answer, const QRectF &cropRect, int rotation, int cropHeight, int cropWidth)
{
    const QJsonArray data = answer.value(u"data"_s).toArray();
    if (data.isEmpty())
        return {};
    const QJsonArray detections = data.at(0).toObject().value(u"text_detections"_s).toArray();
    if (detections.isEmpty())
        return {};

    QList<Token> tokens;
    tokens.reserve(detections.size());
    for (qsizetype k = 0; k < detections.size(); ++k) {
        Token token;
        switch (readToken(detections.at(k), cropHeight, cropWidth, token)) {
        case Read::ok:
            tokens.append(token);
            break;
        case Read::dropped:
            break;
        case Read::unreadable:
            qCDebug(lcRecognition) << "OCR: skipping unreadable detection" << k;
            break;
        }
    }

    sortIntoReadingOrder(tokens);
    const QList<Group> groups = mergeTokens(
        tokens, cropWidth > 0 && cropHeight > 0 ? double(cropHeight) / double(cropWidth) : 0.0);

    const double left = cropRect.left();
    const double top = cropRect.top();
    const double width = cropRect.width();
    const double height = cropRect.height();
    QList<DetectedFeature> features;
    for (const Group &g : groups) {
        const QString s = normalizeOcrToken(g.texts.join(u' '));
        if (shouldSkip(s) && !g.freeStandingSize)
            continue;

        const auto [a1, b1, a2, b2] = unrotateCropBox(rotation, g.x1, g.y1, g.x2, g.y2);
        const double x1 = std::clamp(left + a1 * width, 0.0, 1.0);
        const double y1 = std::clamp(top + b1 * height, 0.0, 1.0);
        const double x2 = std::clamp(left + a2 * width, 0.0, 1.0);
        const double y2 = std::clamp(top + b2 * height, 0.0, 1.0);
        std::optional<DetectedFeature> f
            = featureFromCallout(s, QRectF(QPointF(x1, y1), QPointF(x2, y2)));
        if (!f)
            continue;
        f->balloonNumber = int(features.size()) + 1;
        features.append(*f);
    }
    // Every text read counts for the page's unit, the notes and the title block included.
    QStringList texts;
    for (const Token &token : std::as_const(tokens))
        texts.append(token.text);
    DrawingUnits::label(features, DrawingUnits::pageUnit(texts));
    return features;
}

std::optional<DetectedFeature> OcrAnswerParser::featureFromCallout(
    const QString &s, const QRectF &pageBox)
{
    const EngineeringDimensionParser &parser = EngineeringDimensionParser::instance();
    const GdtDetector &detector = GdtDetector::instance();
    const double x1 = pageBox.left();
    const double y1 = pageBox.top();
    const double x2 = pageBox.right();
    const double y2 = pageBox.bottom();

    const ParsedDimension d = parser.parse(s);
    const std::optional<GdtSymbol> symbol = d.gdtSymbol ? d.gdtSymbol : detector.detect(s);
    const std::optional<QString> datum = d.datum ? d.datum : detector.detectDatum(s);
    const bool frame = detector.isGdtFrame(s);

    QString nominal;
    if (d.nominal) {
        nominal = *d.nominal;
    } else if (frame) {
        const QRegularExpressionMatch m = patterns().frameTolerance.match(s);
        nominal = m.hasMatch() ? m.captured(0) : extractNumber(s);
    } else {
        nominal = extractNumber(s);
    }
    if (nominal.isEmpty() && !frame && !symbol) {
        qCDebug(lcRecognition) << "OCR: no nominal/GDT in" << s.left(120);
        return std::nullopt;
    }

    DetectedFeature f;
    f.normalizedX = (x1 + x2) / 2;
    f.normalizedY = (y1 + y2) / 2;
    f.normalizedX1 = x1;
    f.normalizedY1 = y1;
    f.normalizedX2 = x2;
    f.normalizedY2 = y2;
    f.rectWidth = std::abs(x2 - x1);
    f.rectHeight = std::abs(y2 - y1);
    f.featureDescription = s;
    f.nominalValue = nominal;
    f.tolerancePlus = d.plusTol.value_or(QString());
    f.toleranceMinus = d.minusTol.value_or(QString());
    f.upperLimit = threeDecimals(d.upperLimit);
    f.lowerLimit = threeDecimals(d.lowerLimit);
    f.measurementMethod = d.method;
    f.criticality = d.criticality;
    f.gdtSymbol = symbol;
    f.datumReference = datum;
    return f;
}

QString OcrAnswerParser::normalizeOcrToken(const QString &text)
{
    const QString t = text.trimmed();
    const auto digitAt = [&t](qsizetype i) { return i < t.size() && isAsciiDigit(t[i]); };
    const bool doubledZero = t.startsWith(u"00."_s) && digitAt(3);
    const bool letterO = (t.startsWith(u"O0."_s) || t.startsWith(u"o0."_s)) && digitAt(3);
    if (doubledZero || letterO)
        return u'\u00D8' + t.mid(1);
    return t;
}

bool OcrAnswerParser::shouldSkip(const QString &text)
{
    const Patterns &p = patterns();
    const QString t = text.trimmed();
    const QString upper = t.toUpper();

    if (t.size() <= 1)
        return true;
    // Balloon numbers already on the drawing.
    bool whole = false;
    const int number = t.toInt(&whole);
    if (whole && number >= 1 && number <= 99)
        return true;
    if (GdtDetector::instance().isGdtFrame(t))
        return false;
    if (t.size() <= 2 && std::all_of(t.begin(), t.end(), isAsciiUpper))
        return true;
    for (const QString &word : titleBlockWords()) {
        if (upper.contains(word))
            return true;
    }
    if (p.scale.match(t).hasMatch())
        return true;
    // Whole numbers up to 360 written without a point are angles, counts or grid labels;
    // "90,0" has a decimal comma and is kept like "90.0".
    if (const std::optional<double> value = readLenientNumber(t)) {
        if (*value == std::trunc(*value) && *value <= 360 && !t.contains(u'.')
            && !t.contains(u',')) {
            return true;
        }
    }
    if (t.size() > kMaxCalloutLength)
        return true;
    const bool looksTechnical
        = hasAsciiDigit(t) || containsAnyOf(t, kKeepGlyphs) || p.keyword.match(t).hasMatch();
    return !looksTechnical;
}

std::array<double, 4> OcrAnswerParser::unrotateCropBox(
    int quarterTurns, double x1, double y1, double x2, double y2)
{
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
        return {y1, 1 - x2, y2, 1 - x1};
    case 2:
        return {1 - x2, 1 - y2, 1 - x1, 1 - y1};
    case 3:
        return {1 - y2, x1, 1 - y1, x2};
    default:
        return {x1, y1, x2, y2};
    }
}

QString OcrAnswerParser::extractNumber(const QString &text)
{
    // A comma between two digits is a decimal comma: "Ra 6,5" gives "6.5".
    const QString t = withDecimalPoints(text);
    qsizetype start = 0;
    while (start < t.size() && !isAsciiDigit(t[start]) && t[start] != u'.')
        ++start;
    qsizetype end = start;
    while (end < t.size() && (isAsciiDigit(t[end]) || t[end] == u'.'))
        ++end;
    return t.mid(start, end - start);
}

const QStringList &OcrAnswerParser::titleBlockWords()
{
    static const QStringList words {
        u"DETAIL"_s,
        u"SCALE"_s,
        u"NOTES"_s,
        u"NOTE"_s,
        u"SECTION"_s,
        u"VIEW"_s,
        u"REF"_s,
        u"DRAWING NO"_s,
        u"DRAWING"_s,
        u"DRG"_s,
        u"DWG"_s,
        u"REV"_s,
        u"DATE"_s,
        u"SIGN"_s,
        u"CHD"_s,
        u"APD"_s,
        u"DRN"_s,
        u"CHK"_s,
        u"MATERIAL"_s,
        u"MATERIAL SPEC"_s,
        u"USED ON"_s,
        u"TITLE"_s,
        u"BUSH"_s,
        u"PART"_s,
        u"TORMALEN"_s,
        u"DUNMERE"_s,
        u"ANY MISSING"_s,
        u"ALL DIMENSIONS"_s,
        u"UNLESS OTHERWISE"_s,
        u"THIRD PARTIES"_s,
        u"THIS DOCUMENT"_s,
        u"COMPANY"_s,
        u"COPYING"_s,
        u"DETAILS OF"_s,
        u"GROOVES"_s,
        u"SINTERED"_s,
        u"TUNGSTEN"_s,
        u"CARBIDE"_s,
        u"RELEASE FOR"_s,
        u"PERMANENT TOOL"_s,
        u"INTERLOCK DIMENSIONS"_s,
        u"WELDING PROFILE"_s,
        u"DIM. CHGD"_s,
        u"MATERIAL SPEC RENEWED"_s,
        u"FIRST ANGLE"_s,
        u"THIRD ANGLE"_s,
        u"ISO"_s,
        u"ASME"_s,
        u"BS"_s,
        u"TOLERANCE"_s,
        u"GENERAL TOLERANCE"_s,
        u"LINEAR"_s,
        u"STATUS"_s,
        u"PRODUCTION"_s,
        u"BENCHMARK"_s,
        u"TEST SUITE"_s,
        u"TEST"_s,
        u"FEATURE CONTROL FRAME"_s,
        u"SYSTEM ACCURACY"_s,
        u"DOC ID"_s,
        u"PAGE"_s,
        u"UNITS"_s,
        u"VANTELO"_s,
        u"CONFIDENTIAL"_s,
        u"APPROVED BY"_s,
        u"CHECKED BY"_s,
        u"DRAWN BY"_s,
        u"SHEET"_s,
        u"PROJECTION"_s,
    };
    return words;
}

} // namespace markora
