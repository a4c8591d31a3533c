#pragma once

#include "main/app_export.h"

#include <QStringList>

class QWidget;

namespace markora {

// The application library's entry point. The host hands over its top-level window and the
// command-line arguments (a backup file among them is offered for restore); the library prepares
// SQLite, the recognition key and the application object, and returns the root widget it placed
// inside the host window, or nullptr when it could not be built.
MARKORA_APP_EXPORT QWidget *appMain(QWidget *host, const QStringList &arguments);

// Makes this the one running Markora of the user. Returns false when another one runs: it
// was asked to come forward (and was handed the arguments), or, when it does not answer,
// the user was told "Markora is already running". The host then ends without a window.
MARKORA_APP_EXPORT bool appClaimSingleInstance(const QStringList &arguments);

} // namespace markora
