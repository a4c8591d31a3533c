// A child process for the crash tests: it does one thing the way the application does it,
// says so on standard output, and waits to be killed.
//   crash_child commit <database> <project id>   stores a project, prints "committed"
//   crash_child lock <folder>                    becomes the running instance, prints "locked"
//   crash_child instance <folder> <argument>     starts as the application does: prints
//       "first" and then "activated:<argument>" for the next start it hears of, or
//       "handed-over", or "unreachable"
#include "common/clock.h"
#include "database/database_service.h"
#include "models/project.h"
#include "services/instance/single_instance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace markora;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QStringLiteral("commit")) {
        DatabaseService db(args.at(2));
        const QDateTime now = Clock::now();
        db.insertProject(Project {
            .id = args.at(3), .name = QStringLiteral("Kept"), .createdAt = now, .updatedAt = now});
        std::puts("committed");
    } else if (args.size() >= 3 && args.at(1) == QStringLiteral("lock")) {
        auto *instance = new SingleInstance(args.at(2), &app);
        if (instance->claim({}) != SingleInstance::Claim::first)
            return 2;
        std::puts("locked");
    } else if (args.size() >= 4 && args.at(1) == QStringLiteral("instance")) {
        auto *instance = new SingleInstance(args.at(2), &app);
        switch (instance->claim({args.at(3)})) {
        case SingleInstance::Claim::first:
            break;
        case SingleInstance::Claim::handedOver:
            std::puts("handed-over");
            return 0;
        case SingleInstance::Claim::otherUnreachable:
            std::puts("unreachable");
            return 3;
        }
        std::puts("first");
        std::fflush(stdout);
        const auto activated = [&app](const QStringList &arguments) {
            std::printf("activated:%s\n", qPrintable(arguments.join(u',')));
            std::fflush(stdout);
            app.quit();
        };
        QObject::connect(instance, &SingleInstance::activationRequested, &app, activated);
        for (const QStringList &later : instance->takePendingActivations())
            activated(later);
        // Never outlives a test that forgot it.
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    } else {
        return 1;
    }
    std::fflush(stdout);
    return app.exec();
}
