/*
 * Keeps one project's drawing list in step with DatabaseService. Each change is written first and
 * the whole list is reloaded afterwards. If the write throws, the reload is skipped, so both the
 * list and changed() stay as they were.
 */
#include "providers/drawings_notifier.h"

#include "common/error.h"
#include "common/logging.h"
#include "database/database_service.h"

namespace markora {

DrawingsNotifier::DrawingsNotifier(DatabaseService &db, const QString &projectId, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_projectId(projectId)
{
    try {
        load();
    } catch (const Error &e) {
        qCWarning(lcDb) << "Drawings of" << projectId << "could not be loaded:" << e.message();
    }
}

void DrawingsNotifier::load()
{
    m_state = m_db.getDrawingsForProject(m_projectId);
    Q_EMIT changed();
}

void DrawingsNotifier::addDrawing(const Drawing &drawing)
{
    m_db.insertDrawing(drawing);
    load();
}

void DrawingsNotifier::updateDrawing(const Drawing &drawing)
{
    m_db.updateDrawing(drawing);
    load();
}

void DrawingsNotifier::deleteDrawing(const QString &id)
{
    m_db.deleteDrawing(id);
    load();
}

} // namespace markora
