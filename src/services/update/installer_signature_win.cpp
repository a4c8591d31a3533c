/*
 * Checks an installer's Authenticode signature with WinVerifyTrust and turns failures into
 * readable Error messages. verify() opens a verification state, reads the signer's name from it
 * while it is open, closes it, and only then throws. reasonFor() and systemMessage() build the
 * text for a failed status.
 */
#include "services/update/installer_signature.h"

#include "common/error.h"

#include <QDir>

#include <string>

#include <windows.h>
// windows.h first: the crypto headers rely on its types.
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#if defined(_MSC_VER)
#pragma comment(lib, "wintrust.lib")
#pragma comment(lib, "crypt32.lib")
#endif

using namespace Qt::StringLiterals;

namespace markora {

namespace {

QString systemMessage(LONG code)
{
    wchar_t *buffer = nullptr;
    // The system allocates the buffer, which is why it is released with LocalFree below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text;
    if (length > 0 && buffer)
        text = QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed();
    if (buffer)
        LocalFree(buffer);
    if (text.isEmpty())
        text = u"error 0x%1"_s.arg(qulonglong(static_cast<DWORD>(code)), 8, 16, QChar(u'0'));
    return text;
}

// The display name (the common name) of the certificate that signed the file.
QString signerName(HANDLE stateData)
{
    // Only valid while the verification state opened in verify() is still open.
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return {};
    // Takes the first signer and, below, the first certificate of its chain, which is the
    // certificate that signed the file.
    CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer || signer->csCertChain == 0)
        return {};
    CRYPT_PROVIDER_CERT *certificate = WTHelperGetProvCertFromChain(signer, 0);
    if (!certificate || !certificate->pCert)
        return {};
    const DWORD size = CertGetNameStringW(
        certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    // The size includes the terminating null, so 1 or less means there is no name.
    if (size <= 1)
        return {};
    std::wstring name(size, L'\0');
    CertGetNameStringW(
        certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), size);
    // Built from c_str() so the trailing null is not copied into the name.
    return QString::fromWCharArray(name.c_str());
}

QString reasonFor(LONG status)
{
    // Maps known statuses onto three messages; any other status carries the system's own text.
    switch (status) {
    case static_cast<LONG>(TRUST_E_NOSIGNATURE):
    case static_cast<LONG>(TRUST_E_SUBJECT_FORM_UNKNOWN):
    case static_cast<LONG>(TRUST_E_PROVIDER_UNKNOWN):
        return u"The installer is not signed."_s;
    case static_cast<LONG>(TRUST_E_BAD_DIGEST):
        return u"The installer was changed after it was signed."_s;
    case static_cast<LONG>(TRUST_E_EXPLICIT_DISTRUST):
    case static_cast<LONG>(TRUST_E_SUBJECT_NOT_TRUSTED):
    case static_cast<LONG>(CRYPT_E_SECURITY_SETTINGS):
        return u"The installer's signature is not trusted."_s;
    default:
        return u"The installer's signature is not valid: "_s + systemMessage(status);
    }
}

} // namespace

bool InstallerSignature::isSupported()
{
    return true;
}

void InstallerSignature::verify(const QString &path, const QString &expectedSigner)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    WINTRUST_FILE_INFO fileInfo {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();

    WINTRUST_DATA data {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation lists are often out of reach behind company proxies; a failed lookup would
    // block every update there, while the chain to a trusted root is still required.
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // VERIFY keeps the state data open so the signer's name can be read after the call.
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(nullptr, &action, &data);
    // The signer is read only on success, and before the state is closed.
    const QString signer = status == ERROR_SUCCESS ? signerName(data.hWVTStateData) : QString();
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    // Closes the state on every path, before either throw below.
    WinVerifyTrust(nullptr, &action, &data);

    if (status != ERROR_SUCCESS)
        throw Error(reasonFor(status));
    // The comparison is exact and case-sensitive against the certificate's display name.
    if (!expectedSigner.isEmpty() && signer != expectedSigner)
        throw Error(
            u"The installer is signed by \"%1\", not by \"%2\"."_s.arg(signer, expectedSigner));
}

} // namespace markora
