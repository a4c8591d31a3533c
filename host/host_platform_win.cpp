// Windows-only host glue: console attachment for diagnostics, COM, and the title bar that
// follows the system's app mode. Qt already provides per-monitor DPI awareness (v2), the
// non-client DPI scaling and the resize on a DPI change.
#include "host_platform.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

// windows.h first: the other system headers rely on its types.
#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace markora::host {

namespace {

void redirectStream(FILE *stream, int fd)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), fd);
}

bool readAppsUseLightTheme(DWORD &value)
{
    DWORD size = sizeof(value);
    return RegGetValueW(HKEY_CURRENT_USER,
               L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size)
        == ERROR_SUCCESS;
}

void applyTitleBarTheme(HWND hwnd)
{
    DWORD light = 1;
    if (!readAppsUseLightTheme(light))
        return; // keep the system default
    const BOOL dark = light == 0 ? TRUE : FALSE;
    constexpr DWORD kImmersiveDarkMode = 20;
    DwmSetWindowAttribute(hwnd, kImmersiveDarkMode, &dark, sizeof(dark));
}

class ColorizationFilter final : public QAbstractNativeEventFilter
{
public:
    explicit ColorizationFilter(HWND hwnd)
        : m_hwnd(hwnd)
    {
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *msg = static_cast<MSG *>(message);
        if (msg->hwnd == m_hwnd && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
            applyTitleBarTheme(m_hwnd);
        return false;
    }

private:
    HWND m_hwnd;
};

} // namespace

void prepareProcess()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        if (AllocConsole()) {
            redirectStream(stdout, 1);
            redirectStream(stderr, 2);
            std::ios::sync_with_stdio();
        }
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void finishProcess()
{
    CoUninitialize();
}

void followSystemTitleBarTheme(QWidget *window)
{
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    applyTitleBarTheme(hwnd);
    static ColorizationFilter *filter = nullptr;
    if (!filter) {
        filter = new ColorizationFilter(hwnd);
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
}

} // namespace markora::host
