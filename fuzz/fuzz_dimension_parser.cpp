// Any text must parse to a well-formed record: known criticality, a method, finite numbers.
#include "fuzz_support.h"

#include "services/recognition/engineering_dimension_parser.h"

#include <cmath>

using namespace markora;

namespace {

// True when the value is absent; only a present value must be finite.
bool finite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    const QString text = fuzz::utf8(data, size);
    const ParsedDimension d = EngineeringDimensionParser::instance().parse(text);
    // The only criticality values that pass.
    static const QStringList classes {QStringLiteral("critical"), QStringLiteral("major"),
        QStringLiteral("minor"), QStringLiteral("informational")};
    if (!classes.contains(d.criticality))
        fuzz::fail("criticality", text);
    if (d.method.isEmpty())
        fuzz::fail("method", text);
    if (!finite(d.nominalValue) || !finite(d.upperLimit) || !finite(d.lowerLimit))
        fuzz::fail("finite numbers", text);
    // When a GD&T symbol comes with both limits, the lower limit must be zero.
    if (d.upperLimit && d.lowerLimit && d.gdtSymbol && *d.lowerLimit != 0.0)
        fuzz::fail("frame lower limit", text);
    // Where both limits are present, they must not be inverted.
    if (d.upperLimit && d.lowerLimit && *d.upperLimit < *d.lowerLimit)
        fuzz::fail("upper limit below lower limit", text);
    // Every parse, including one of empty or unreadable text, must produce a description.
    if (d.description.isEmpty())
        fuzz::fail("description", text);
    return 0;
}
