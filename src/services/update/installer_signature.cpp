/*
 * Non-Windows build of the signature check: it reports no support and refuses every installer by
 * throwing.
 */
#include "services/update/installer_signature.h"

#include "common/error.h"

#include <QtGlobal>

// The Windows check lives in installer_signature_win.cpp.
#if !defined(Q_OS_WIN)

using namespace Qt::StringLiterals;

namespace markora {

bool InstallerSignature::isSupported()
{
    return false;
}

void InstallerSignature::verify(const QString &, const QString &)
{
    throw Error(u"This system cannot check the installer's code signature, so the installer "
                u"was not started."_s);
}

} // namespace markora

#endif
