// The message a later start sends the running instance over the local socket. Whatever is
// read must be what a start would have sent: encoding it again gives the same bytes.
#include "fuzz_support.h"

#include "services/instance/single_instance.h"

using namespace markora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QStringList> arguments = SingleInstance::decodeMessage(message);
    if (arguments && SingleInstance::encodeMessage(*arguments) != message)
        fuzz::fail("message does not round-trip", QString::fromLatin1(message.toHex()));
    return 0;
}
