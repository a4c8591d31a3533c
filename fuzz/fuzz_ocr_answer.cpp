// OCR answers, both as raw JSON text (first byte even) and built from the bytes token by token
// (first byte odd), which reaches the merging and the geometry far more often than mutated
// JSON does. Every feature must lie on the page and be numbered 1, 2, 3, …
#include "fuzz_support.h"

#include "services/recognition/ocr_answer_parser.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace markora;

namespace {

QJsonValue coordinate(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 9)) {
    case 0:
        return in.ConsumeFloatingPoint<double>();
    case 1:
        return QStringLiteral("12");
    case 2:
        return QJsonValue();
    default:
        return in.ConsumeIntegralInRange(0, 1200) / (in.ConsumeBool() ? 1.0 : 1000.0);
    }
}

QJsonObject builtAnswer(FuzzedDataProvider &in)
{
    static const QStringList pieces {QStringLiteral("Ø"), QStringLiteral("10"),
        QStringLiteral("H7"), QStringLiteral("0.05"), QStringLiteral("A"), QStringLiteral("⊕"),
        QStringLiteral("25.00"), QStringLiteral("±0.1"), QStringLiteral("NOTE"),
        QStringLiteral("00.5"), QStringLiteral("|"), QStringLiteral("M8"), QStringLiteral("Ra"),
        QStringLiteral("1.6"), QStringLiteral("4X"), QStringLiteral("—")};
    QJsonArray detections;
    const int count = in.ConsumeIntegralInRange(0, 60);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const QString text = in.ConsumeBool()
            ? pieces[in.ConsumeIntegralInRange<qsizetype>(0, pieces.size() - 1)]
            : QString::fromStdString(in.ConsumeRandomLengthString(24));
        QJsonArray points;
        const int pointCount = in.ConsumeIntegralInRange(0, 5) == 0 ? 3 : 4;
        for (int k = 0; k < pointCount; ++k)
            points.append(QJsonObject {
                {QStringLiteral("x"), coordinate(in)}, {QStringLiteral("y"), coordinate(in)}});
        detections.append(QJsonObject {
            {QStringLiteral("text_prediction"),
                QJsonObject {{QStringLiteral("text"), text},
                    {QStringLiteral("confidence"), in.ConsumeIntegralInRange(0, 100) / 100.0}}},
            {QStringLiteral("bounding_box"), QJsonObject {{QStringLiteral("points"), points}}}});
    }
    return QJsonObject {{QStringLiteral("data"),
        QJsonArray {QJsonObject {{QStringLiteral("text_detections"), detections}}}}};
}

} // namespace

// Layout: byte 0 chooses raw JSON (even) or built tokens (odd); byte 1 the quarter turns;
// bytes 2-5 the crop's pixel width and height; bytes 6-9 the crop rectangle in hundredths;
// the rest is the JSON text or the material for the built tokens.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    constexpr std::size_t header = 10;
    if (size < header)
        return 0;
    const bool raw = data[0] % 2 == 0;
    const int rotation = int(data[1] % 11) - 5;
    const int cropWidth = (data[2] << 8 | data[3]) % 4002 - 1;
    const int cropHeight = (data[4] << 8 | data[5]) % 4002 - 1;
    const QRectF crop(
        data[6] % 101 / 100.0, data[7] % 101 / 100.0, data[8] % 101 / 100.0, data[9] % 101 / 100.0);

    QJsonObject answer;
    if (raw) {
        answer = QJsonDocument::fromJson(
            QByteArray(reinterpret_cast<const char *>(data + header), qsizetype(size - header)))
                     .object();
    } else {
        FuzzedDataProvider in(data + header, size - header);
        answer = builtAnswer(in);
    }

    const QList<DetectedFeature> features
        = OcrAnswerParser::parsePaddleOCR(answer, crop, rotation, cropHeight, cropWidth);
    const auto context = [&answer] {
        return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    };
    for (qsizetype i = 0; i < features.size(); ++i) {
        const DetectedFeature &f = features[i];
        if (f.balloonNumber != i + 1)
            fuzz::fail("numbering", context());
        for (const double v : {f.normalizedX, f.normalizedY, *f.normalizedX1, *f.normalizedY1,
                 *f.normalizedX2, *f.normalizedY2}) {
            if (!(v >= 0.0 && v <= 1.0))
                fuzz::fail("position off the page", context());
        }
        if (!f.featureDescription || f.featureDescription->isEmpty())
            fuzz::fail("description", context());
    }
    return 0;
}
