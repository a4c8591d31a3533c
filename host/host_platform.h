#pragma once

class QWidget;

namespace markora::host {

// Process preparation the desktop platform needs before any window exists (console for
// diagnostics, COM). Elsewhere these do nothing: Qt covers per-monitor DPI by itself.
void prepareProcess();
void finishProcess();

// Follows the system's light/dark app mode for the native title bar, now and whenever the
// user changes it.
void followSystemTitleBarTheme(QWidget *window);

#if !defined(Q_OS_WIN)
inline void prepareProcess() { }
inline void finishProcess() { }
inline void followSystemTitleBarTheme(QWidget *) { }
#endif

} // namespace markora::host
