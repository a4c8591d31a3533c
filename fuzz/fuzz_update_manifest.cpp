// The update manifest as the version check reads it. A manifest that is read must name
// versions and an address, and a forced update must follow from what it says.
#include "fuzz_support.h"

#include "common/app_info.h"
#include "services/update/version_enforcement_service.h"

#include <QCoreApplication>

using namespace markora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::quietLogs();
    static VersionEnforcementService service;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<VersionCheckResult> result = service.parseManifest(body);
    if (!result)
        return 0;
    const QString input = QString::fromUtf8(body);
    if (result->downloadUrl.isEmpty() && !service.siteBaseUrl().isEmpty())
        fuzz::fail("no download address", input);
    if (result->updateAvailable
        != VersionEnforcementService::isOlder(appVersion(), result->version))
        fuzz::fail("update offered against the versions", input);
    if (VersionEnforcementService::isOlder(appVersion(), result->minSupportedVersion)
        && !result->forceUpdate)
        fuzz::fail("unsupported version not forced", input);
    return 0;
}
