#include "main/app_main.h"

#include "common/logging.h"
#include "main/markora_app.h"
#include "services/key_storage_service.h"
#include "services/recognition/ai_balloon_service.h"
#include "widgets/button_key_activator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QWidget>

#include <sqlite3.h>

namespace markora {

namespace {

// Loads the SQLite library once, so the first real query does not pay for it.
bool prepareSqlite()
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

} // namespace

QWidget *appMain(QWidget *host, const QStringList &arguments)
{
    Q_UNUSED(arguments) // handed over by the host; the application reads none
    QCoreApplication::setApplicationName(QStringLiteral("Markora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MARKORA_VERSION));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/logo.svg")));

    ButtonKeyActivator::install();

    if (!prepareSqlite())
        qCWarning(lcApp) << "SQLite could not be loaded";

    // The credential store answers asynchronously; the key is only needed once a drawing is
    // open, long after this has finished.
    []() -> QCoro::Task<> {
        const KeyStorageService::Keys keys = co_await KeyStorageService::instance().loadKeys();
        AiBalloonService::instance().setApiKey(keys.paddle);
    }();

    try {
        return new MarkoraApp(host);
    } catch (const std::exception &e) {
        qCCritical(lcApp) << "application could not be built:" << e.what();
        return nullptr;
    }
}

} // namespace markora
