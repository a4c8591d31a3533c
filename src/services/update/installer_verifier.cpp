/*
 * Checks a downloaded installer in a fixed order before it may run: the file exists, its size
 * matches the announced length, a signer is configured, and the platform signature check passes
 * with that signer. Each failed step throws Error.
 */
#include "services/update/installer_verifier.h"

#include "common/error.h"
#include "common/logging.h"
#include "common/preferences.h"
#include "services/update/installer_signature.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace markora {

void InstallerVerifier::verify(const QString &path, std::optional<qint64> announcedLength)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw Error(u"The downloaded installer is missing."_s);
    // Skipped when the server announced no length.
    if (announcedLength && info.size() != *announcedLength)
        throw Error(u"The downloaded installer is incomplete (%1 of %2 bytes)."_s.arg(info.size())
                        .arg(*announcedLength));
    // Any signature the system trusts is not enough: the installer must come from us.
    const QString signer = Preferences::instance().value(signerKey()).toString().trimmed();
    // Refused before the signature check, so an empty setting never reduces verify() to accepting
    // any trusted signer.
    if (signer.isEmpty())
        throw Error(u"No trusted installer signer is configured (update_installer_signer), so "
                    "the installer was not started."_s);
    // Outside Windows this always throws.
    InstallerSignature::verify(path, signer);
    qCInfo(lcUpdate) << "installer verified:" << path;
}

} // namespace markora
