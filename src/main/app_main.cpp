/*
 * Provides the application library's two entry points. appClaimSingleInstance names the
 * application and tries to become the one running instance; on success it keeps the SingleInstance
 * in a static pointer. appMain then sets the icon and key handling, warms up SQLite, installs the
 * built-in recognition transport and starts loading the API key. It then builds MarkoraApp and
 * routes later activations to it. Activations are forwarded only when appClaimSingleInstance has
 * won before appMain runs.
 */
#include "main/app_main.h"

#include "common/logging.h"
#include "main/markora_app.h"
#include "services/instance/single_instance.h"
#include "services/key_storage_service.h"
#include "services/recognition/ai_balloon_service.h"
#include "services/recognition/built_in_recognizer.h"
#include "widgets/button_key_activator.h"
#include "widgets/message_dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <sqlite3.h>

namespace markora {

namespace {

// Loads the SQLite library once, so the first real query does not pay for it.
bool prepareSqlite()
{
    // The in-memory database is opened only to learn whether SQLite works. The handle is closed
    // even after a failed open, since SQLite may hand back one on error.
    sqlite3 *db = nullptr;
    const int rc
        = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Markora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MARKORA_VERSION));
}

QPointer<SingleInstance> &runningInstance()
{
    // The QPointer clears itself if the instance is deleted, so appMain then skips the connection.
    static QPointer<SingleInstance> instance;
    return instance;
}

} // namespace

bool appClaimSingleInstance(const QStringList &arguments)
{
    nameApplication();
    auto *instance
        = new SingleInstance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QCoreApplication::instance());
    // Only the first claim keeps the instance. handedOver needs no message, because the other
    // instance already has the arguments. Both non-first outcomes delete the instance and return
    // false.
    switch (instance->claim(arguments)) {
    case SingleInstance::Claim::first:
        runningInstance() = instance;
        return true;
    case SingleInstance::Claim::handedOver:
        break;
    case SingleInstance::Claim::otherUnreachable:
        MessageDialog::inform(nullptr,
            {.title = QStringLiteral("Markora is already running"),
                .icon = QStringLiteral("info_outline"),
                .iconColor = QColor::fromRgba(0xFF3B82F6),
                .text = QStringLiteral("Another Markora window is open but does "
                                       "not answer. Close it, then start Markora "
                                       "again."),
                .confirmText = QStringLiteral("OK")});
        break;
    }
    delete instance;
    return false;
}

QWidget *appMain(QWidget *host, const QStringList &arguments)
{
    nameApplication();
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/logo.svg")));

    ButtonKeyActivator::install();

    // A failure is only logged, and startup goes on.
    if (!prepareSqlite())
        qCWarning(lcApp) << "SQLite could not be loaded";

    // Recognition works offline first; the addresses in the settings serve what it cannot.
    AiBalloonService::instance().setBuiltInTransport(
        std::make_shared<BuiltInRecognitionTransport>());

    // The credential store answers asynchronously; the key is only needed once a drawing is
    // open, long after this has finished.
    []() -> QCoro::Task<> {
        // The coroutine is started and its task is dropped. It runs up to this co_await and
        // finishes when the keys arrive; only the paddle key is used.
        const KeyStorageService::Keys keys = co_await KeyStorageService::instance().loadKeys();
        AiBalloonService::instance().setApiKey(keys.paddle);
    }();

    try {
        auto *app = new MarkoraApp(host);
        app->openFiles(arguments);
        // This is non-null only when this process won the claim.
        if (SingleInstance *instance = runningInstance()) {
            QObject::connect(
                instance, &SingleInstance::activationRequested, app, &MarkoraApp::activate);
            // Starts made while this one was still being built.
            for (const QStringList &later : instance->takePendingActivations())
                app->activate(later);
        }
        return app;
    } catch (const std::exception &e) {
        qCCritical(lcApp) << "application could not be built:" << e.what();
        return nullptr;
    }
}

} // namespace markora
