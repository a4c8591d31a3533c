// Any JSON object reads as a feature or is refused; what is read writes back and reads again
// to the same feature (less the left and top edges, which are not written).
#include "fuzz_support.h"

#include "models/detected_feature.h"

#include <QJsonDocument>

using namespace markora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const std::optional<DetectedFeature> feature = DetectedFeature::fromJson(doc.object());
    if (!feature)
        return 0;
    DetectedFeature expected = *feature;
    expected.normalizedX1.reset();
    expected.normalizedY1.reset();
    const std::optional<DetectedFeature> again = DetectedFeature::fromJson(feature->toJson());
    if (!again || !(*again == expected))
        fuzz::fail("round trip", QString::fromUtf8(bytes));
    feature->toString();
    return 0;
}
