#pragma once

#include "common/clock.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "models/project.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace markora {

// The application the viewer tests drive: its own store in a fresh folder, no splash, a
// 1400 × 900 window, and a clock that moves on at every reading, so the ids made from it
// never collide.
struct ViewerTestApp
{
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> db;
    std::unique_ptr<MarkoraApp> app;
    qint64 clock = 1741170000000;

    ViewerTestApp()
    {
        Clock::setSource([this] { return QDateTime::fromMSecsSinceEpoch(++clock); });
        db = std::make_unique<DatabaseService>(dir.filePath(QStringLiteral("t.db")));
        MarkoraApp::Options options;
        options.showSplash = false;
        options.database = db.get();
        app = std::make_unique<MarkoraApp>(options, nullptr);
        app->resize(1400, 900);
        app->show();
    }

    ~ViewerTestApp()
    {
        app.reset();
        db.reset();
        Clock::setSource({});
    }

    Q_DISABLE_COPY_MOVE(ViewerTestApp)

    bool exposed() { return QTest::qWaitForWindowExposed(app.get()); }

    // The project the tests' drawings belong to, made on 5 March 2025.
    Project addProject(QString id = {})
    {
        if (id.isEmpty())
            id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QDateTime made(QDate(2025, 3, 5), QTime(9, 0));
        const Project project {
            .id = id, .name = QStringLiteral("Bracket"), .createdAt = made, .updatedAt = made};
        app->providers()->projectsProvider().addProject(project);
        return project;
    }
};

} // namespace markora
