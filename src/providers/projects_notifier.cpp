#include "providers/projects_notifier.h"

#include "common/error.h"
#include "common/logging.h"
#include "database/database_service.h"

namespace markora {

ProjectsNotifier::ProjectsNotifier(DatabaseService &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
{
    try {
        load();
    } catch (const Error &e) {
        qCWarning(lcDb) << "Projects could not be loaded:" << e.message();
    }
}

void ProjectsNotifier::load()
{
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
    m_db.deleteProject(id);
    load();
}

} // namespace markora
