#pragma once

#include "providers/annotation_style.h"

#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>

namespace markora {

class AnnotationsNotifier;
class BalloonsNotifier;
class DatabaseService;
class DatabaseWorkspaceStore;
class DrawingsNotifier;
class ProjectsNotifier;
class SelectedProjectNotifier;
class ShortcutsNotifier;
class TableNotifier;
class ViewerNotifier;

// The registry of shared state holders. Each holder is created on first use and kept until
// the registry goes, so every screen that asks for the same entry watches the same holder.
// Families keyed by an id (drawings per project, and later balloons and annotations per
// drawing) keep one holder per id. The application owns one registry; tests build their own
// over a temporary store.
//
// A new entry is one accessor named after it (`...Provider`) plus the member that keeps it.
class Providers final
{
public:
    // documentsFolder holds the drawing copies (removed with their project); empty leaves
    // them alone.
    explicit Providers(DatabaseService &db, const QString &documentsFolder = {});
    ~Providers();
    Q_DISABLE_COPY_MOVE(Providers)

    DatabaseService &dbProvider() const { return m_db; }
    ProjectsNotifier &projectsProvider();
    DrawingsNotifier &drawingsProvider(const QString &projectId);
    SelectedProjectNotifier &selectedProjectProvider();
    ViewerNotifier &viewerProvider();
    BalloonsNotifier &balloonsProvider(const QString &drawingId);
    AnnotationsNotifier &annotationsProvider(const QString &drawingId);
    ShortcutsNotifier &shortcutsProvider();
    TableNotifier &tableProvider();
    static constexpr AnnotationStyle annotationStyleProvider() { return AnnotationStyle::fixed(); }

    // Before the store under the registry is replaced: every holder drops what it has not
    // written yet and its undo history, so destroying the registry afterwards writes
    // nothing of the old state.
    void discardUnsaved();

private:
    DatabaseService &m_db;
    QString m_documentsFolder;
    std::unique_ptr<ProjectsNotifier> m_projects;
    std::map<QString, std::unique_ptr<DrawingsNotifier>> m_drawings;
    std::unique_ptr<SelectedProjectNotifier> m_selectedProject;
    std::unique_ptr<ViewerNotifier> m_viewer;
    // Declared before the balloon and annotation holders: a balloon holder saves a pending
    // drag through it when the registry goes.
    std::unique_ptr<DatabaseWorkspaceStore> m_workspaceStore;
    std::map<QString, std::unique_ptr<BalloonsNotifier>> m_balloons;
    std::map<QString, std::unique_ptr<AnnotationsNotifier>> m_annotations;
    std::unique_ptr<ShortcutsNotifier> m_shortcuts;
    std::unique_ptr<TableNotifier> m_table;
};

} // namespace markora
