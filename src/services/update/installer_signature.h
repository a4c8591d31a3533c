#pragma once

#include <QString>

namespace markora {

// The platform's code-signature check of a downloaded installer. Only Windows has one we can
// rely on; elsewhere every installer is refused, because running unverified downloaded code
// is never acceptable.
class InstallerSignature final
{
public:
    // Whether this platform can check installer signatures at all.
    static bool isSupported();

    // Throws Error with the reason unless the file carries a valid signature that chains to a
    // trusted root. A non-empty expectedSigner must also equal the signing certificate's name.
    static void verify(const QString &path, const QString &expectedSigner);
};

} // namespace markora
