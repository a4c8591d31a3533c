/*
 * Keeps the in-memory project list in step with the database. Each change is written to the
 * database first; then the whole list is read back and changed() is emitted. Deleting a project
 * also removes its folder of drawing copies, but only when a documents folder was given.
 */
#include "providers/projects_notifier.h"

#include "common/error.h"
#include "common/logging.h"
#include "database/database_service.h"
#include "services/drawings/drawing_importer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace markora {

ProjectsNotifier::ProjectsNotifier(
    DatabaseService &db, const QString &documentsFolder, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_documentsFolder(documentsFolder)
{
    // The constructor must not throw. A failed first load is logged, and the list stays empty
    // until a later load() succeeds.
    try {
        load();
    } catch (const Error &e) {
        qCWarning(lcDb) << "Projects could not be loaded:" << e.message();
    }
}

void ProjectsNotifier::load()
{
    // If getAllProjects() throws, m_state keeps its old value and changed() is not emitted.
    m_state = m_db.getAllProjects();
    Q_EMIT changed();
}

void ProjectsNotifier::addProject(const Project &project)
{
    m_db.insertProject(project);
    load();
}

void ProjectsNotifier::updateProject(const Project &project)
{
    m_db.updateProject(project);
    load();
}

void ProjectsNotifier::deleteProject(const QString &id)
{
    // The database delete runs first, so if it throws, the folder is not touched.
    m_db.deleteProject(id);
    if (!m_documentsFolder.isEmpty()) {
        // The folder name is made safe from the id, so it is always one folder inside
        // drawings/. A link in its place is removed, never followed.
        const QString folder = DrawingImporter(m_documentsFolder).projectFolder(id);
        const QFileInfo info(folder);
        // A symbolic link is removed as a file, leaving its target alone. A path that is neither a
        // link nor a directory, such as a missing one, counts as removed.
        const bool removed = info.isSymLink() ? QFile::remove(folder)
            : info.isDir()                    ? QDir(folder).removeRecursively()
                                              : true;
        // A failure here is only logged. The row is already gone and load() still runs.
        if (!removed)
            qCWarning(lcDb) << "Drawing copies of the deleted project remain in" << folder;
    }
    load();
}

} // namespace markora
