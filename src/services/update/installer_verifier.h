#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace markora {

// Decides whether a downloaded installer may be run: it must be complete and carry a valid
// code signature.
class InstallerVerifier final
{
public:
    // Preference key of the signer name an installer must carry; with none configured no
    // installer is run.
    static QString signerKey() { return QStringLiteral("update_installer_signer"); }

    // Throws Error with the reason when the installer must not be run. announcedLength is
    // the content length the server announced, when it announced one.
    static void verify(const QString &path, std::optional<qint64> announcedLength);
};

} // namespace markora
