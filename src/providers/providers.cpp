/*
 * Creates each shared holder lazily on its first request, keeps it for the registry's lifetime and
 * hands out references to it. Keyed families are std::map from an id to a unique_ptr. Balloon and
 * annotation holders share the one DatabaseWorkspaceStore made in the constructor. Project and
 * drawing holders use the database directly.
 */
#include "providers/providers.h"

#include "common/preferences.h"
#include "providers/annotations_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/database_workspace_store.h"
#include "providers/drawings_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/selected_project_notifier.h"
#include "providers/shortcuts_notifier.h"
#include "providers/table_notifier.h"
#include "providers/viewer_notifier.h"

namespace markora {

Providers::Providers(DatabaseService &db, const QString &documentsFolder)
    : m_db(db)
    , m_documentsFolder(documentsFolder)
    , m_workspaceStore(std::make_unique<DatabaseWorkspaceStore>(db))
{
}

// Defined here, where every holder type is complete, so each unique_ptr can destroy its holder.
Providers::~Providers() = default;

ProjectsNotifier &Providers::projectsProvider()
{
    if (!m_projects)
        m_projects = std::make_unique<ProjectsNotifier>(m_db, m_documentsFolder);
    return *m_projects;
}

DrawingsNotifier &Providers::drawingsProvider(const QString &projectId)
{
    // operator[] inserts an empty slot for a new id, which is filled at once. The returned
    // reference stays valid when other ids are added, since std::map does not move its nodes.
    std::unique_ptr<DrawingsNotifier> &holder = m_drawings[projectId];
    if (!holder)
        holder = std::make_unique<DrawingsNotifier>(m_db, projectId);
    return *holder;
}

SelectedProjectNotifier &Providers::selectedProjectProvider()
{
    if (!m_selectedProject)
        m_selectedProject = std::make_unique<SelectedProjectNotifier>();
    return *m_selectedProject;
}

ViewerNotifier &Providers::viewerProvider()
{
    // The viewer holder reads the preferences in its constructor, so the stored colour is read on
    // this first request, not when the registry is built.
    if (!m_viewer)
        m_viewer = std::make_unique<ViewerNotifier>(Preferences::instance());
    return *m_viewer;
}

BalloonsNotifier &Providers::balloonsProvider(const QString &drawingId)
{
    std::unique_ptr<BalloonsNotifier> &holder = m_balloons[drawingId];
    if (!holder)
        holder = std::make_unique<BalloonsNotifier>(*m_workspaceStore, drawingId);
    return *holder;
}

AnnotationsNotifier &Providers::annotationsProvider(const QString &drawingId)
{
    std::unique_ptr<AnnotationsNotifier> &holder = m_annotations[drawingId];
    if (!holder)
        holder = std::make_unique<AnnotationsNotifier>(*m_workspaceStore, drawingId);
    return *holder;
}

void Providers::discardUnsaved()
{
    // Walks every balloon holder created so far. Drawings that were never requested have no holder
    // to discard.
    for (auto &[id, holder] : m_balloons)
        holder->discard();
}

ShortcutsNotifier &Providers::shortcutsProvider()
{
    if (!m_shortcuts)
        m_shortcuts = std::make_unique<ShortcutsNotifier>();
    return *m_shortcuts;
}

TableNotifier &Providers::tableProvider()
{
    if (!m_table)
        m_table = std::make_unique<TableNotifier>();
    return *m_table;
}

} // namespace markora
