#pragma once

#include "main/app_export.h"

#include <QStringList>

class QWidget;

namespace markora {

// The application library's entry point. The host hands over its top-level window and the
// command-line arguments (which the application does not read); the library prepares SQLite,
// the recognition key and the application object, and returns the root widget it placed
// inside the host window, or nullptr when it could not be built.
MARKORA_APP_EXPORT QWidget *appMain(QWidget *host, const QStringList &arguments);

} // namespace markora
