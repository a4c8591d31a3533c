#pragma once

#include "models/detected_feature.h"

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace markora {

// Turns the OCR engine's answer (single tokens with pixel boxes) into characteristics: drops
// weak tokens, puts them in reading order, joins the pieces of one callout ("Ø", "10", "H7"),
// repairs common misreadings, throws away title-block and note text, maps boxes back to the
// page and parses each callout. Deterministic; malformed parts of an answer never raise.
class OcrAnswerParser final
{
public:
    OcrAnswerParser() = delete;

    // cropRect is the crop actually sent, in page fractions; rotation the clockwise quarter
    // turns applied to it before sending; the pixel size is that of the image sent.
    static QList<DetectedFeature> parsePaddleOCR(const QJsonObject &answer, const QRectF &cropRect,
        int rotation, int cropHeight, int cropWidth);

    // One callout already read and joined (text normalised), boxed in page fractions: parsed
    // into a feature, or none when it carries no nominal and no GD&T. The text readers that
    // bring whole callouts (the PDF text layer) share this with the OCR route.
    static std::optional<DetectedFeature> featureFromCallout(
        const QString &text, const QRectF &pageBox);

    // A leading "0" or "O" before "0.5"-like text is a misread diameter sign: «00.5» → «Ø0.5».
    static QString normalizeOcrToken(const QString &text);
    // True for text that is not a characteristic: balloon numbers, single letters, scales,
    // title-block and note words, long sentences.
    static bool shouldSkip(const QString &text);
    // Maps a box read on a crop turned `quarterTurns` clockwise back to the unturned crop.
    static std::array<double, 4> unrotateCropBox(
        int quarterTurns, double x1, double y1, double x2, double y2);
    // The first run of digits and points, or "".
    static QString extractNumber(const QString &text);

    static const QStringList &titleBlockWords();
};

} // namespace markora
