/*
 * Defines the application's logging categories, one for each area, all named under the markora
 * prefix for filter rules.
 */
#include "common/logging.h"

namespace markora {
Q_LOGGING_CATEGORY(lcApp, "markora.app")
Q_LOGGING_CATEGORY(lcDb, "markora.db")
Q_LOGGING_CATEGORY(lcBackup, "markora.backup")
Q_LOGGING_CATEGORY(lcUpdate, "markora.update")
Q_LOGGING_CATEGORY(lcRecognition, "markora.recognition")
Q_LOGGING_CATEGORY(lcRender, "markora.render")
} // namespace markora
