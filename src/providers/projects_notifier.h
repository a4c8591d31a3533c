#pragma once

#include "models/project.h"

#include <QList>
#include <QObject>
#include <QString>

namespace markora {

class DatabaseService;

// All projects, most recently changed first, as the store returns them. Every operation
// writes through to the store and then reloads the whole list; changed() follows each
// reload. Store failures (markora::Error) reach the caller and leave the list as it was.
class ProjectsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectsNotifier)

public:
    // Loads the list at once. Nobody waits for that first load, so a failure there is only
    // logged and the list stays empty. documentsFolder holds the drawing copies under
    // drawings/<project id>; empty means copies are not touched.
    explicit ProjectsNotifier(
        DatabaseService &db, const QString &documentsFolder = {}, QObject *parent = nullptr);

    QList<Project> state() const { return m_state; }

    void load();
    void addProject(const Project &project);
    void updateProject(const Project &project);
    // Deletes the project with its drawings, balloons, inspection records and annotations,
    // then the folder of its drawing copies.
    void deleteProject(const QString &id);

Q_SIGNALS:
    void changed();

private:
    DatabaseService &m_db;
    QString m_documentsFolder;
    QList<Project> m_state;
};

} // namespace markora
