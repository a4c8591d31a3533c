// The desktop host: creates the application and the single top-level window, lets the
// application library build its content, and runs the event loop.
#include "host_platform.h"
#include "host_window.h"

#include "main/app_main.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    markora::host::prepareProcess();

    std::unique_ptr<QApplication> app;
    try {
        app = std::make_unique<QApplication>(argc, argv);
    } catch (...) {
        return 1;
    }

    // Handed over to the application, which does not read them.
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();

    // A second start brings the running window forward instead of opening another.
    if (!markora::appClaimSingleInstance(arguments)) {
        markora::host::finishProcess();
        return 0;
    }

    int exitCode = 1;
    {
        markora::host::HostWindow window(arguments);
        // Start-up measurement: leave as soon as the first frame is on screen.
        if (qEnvironmentVariableIsSet("MARKORA_EXIT_AFTER_FIRST_FRAME")) {
            QObject::connect(&window, &markora::host::HostWindow::firstFrameShown, &window, [] {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        if (window.create(QStringLiteral("markora"), QPoint(10, 10), QSize(1280, 720))) {
            QApplication::setQuitOnLastWindowClosed(true);
            exitCode = QApplication::exec() == 0 ? 0 : 1;
        }
    }

    markora::host::finishProcess();
    return exitCode;
}
