// The detector on any text: a frame always names a symbol, a datum is never empty.
#include "fuzz_support.h"

#include "services/recognition/gdt_detector.h"

using namespace markora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    const QString text = fuzz::utf8(data, size);
    const GdtDetector &detector = GdtDetector::instance();
    const std::optional<GdtSymbol> symbol = detector.detect(text);
    const bool frame = detector.isGdtFrame(text);
    const std::optional<QString> datum = detector.detectDatum(text);
    detector.hasDatum(text);
    detector.detectByName(text);
    if (frame && !symbol)
        fuzz::fail("frame without symbol", text);
    if (datum && datum->trimmed().isEmpty())
        fuzz::fail("empty datum", text);
    return 0;
}
