/*
 * Reads the Windows accessibility text scale, kept as a percentage under the current user; a
 * missing value or a failed read gives no factor.
 */
#include "main/text_scale.h"

#include <windows.h>

namespace markora {

std::optional<double> platformTextScaleFactor()
{
    DWORD percent = 0;
    DWORD size = sizeof(percent);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor",
            RRF_RT_REG_DWORD, nullptr, &percent, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    // A stored 125 gives 1.25.
    return percent / 100.0;
}

} // namespace markora
