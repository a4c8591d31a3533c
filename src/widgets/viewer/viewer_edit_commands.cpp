/*
 * Registers the viewer's commands with ViewerActions and keeps their enabled state in step with
 * the session. The constructor adds the editing commands (delete, undo and redo, tools, nudges,
 * rotation), the menu entries and the recognition commands, then followSession ties each group's
 * enabled or visible state to session signals and applies it once. Commands call into the session
 * or show toasts; deletes report their count in a toast with an Undo action. Each dialog is
 * deleted when closed, opened window-modal with QDialog::open, and hands keyboard focus back to
 * the host when it finishes.
 */
#include "widgets/viewer/viewer_edit_commands.h"

#include "providers/drawings_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_session.h"
#include "widgets/app_toast.h"
#include "widgets/failure_guard.h"
#include "widgets/revisions/revision_history_dialog.h"
#include "widgets/theme_picker_dialog.h"
#include "widgets/viewer/balloon_shape_style.h"
#include "widgets/viewer/keyboard_shortcuts_dialog.h"
#include "widgets/viewer/renumber_dialog.h"
#include "widgets/viewer/viewer_actions.h"

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QPointer>

#include <initializer_list>

namespace markora {

ViewerEditCommands::ViewerEditCommands(
    ViewerActions &actions, ViewerSession &session, AppContext context, QWidget *host)
    : QObject(host)
    , m_actions(actions)
    , m_session(session)
    , m_context(std::move(context))
    , m_host(host)
{
    addEditing();
    addMenu();
    addRecognition();
    // Runs last because it enables and shows actions by id, so every add call must come first.
    followSession();
}

void ViewerEditCommands::comingSoon(QWidget *host)
{
    AppToast::info(host, QStringLiteral("Coming soon"));
}

// Example: count 1 with " Deleted" gives "1 Balloon Deleted", count 3 gives "3 Balloons Deleted",
// and count 0 gives "0 Balloons Deleted".
QString ViewerEditCommands::countedBalloons(qsizetype count, const QString &tail)
{
    return QString::number(count) + QStringLiteral(" Balloon")
        + (count == 1 ? QString() : QStringLiteral("s")) + tail;
}

void ViewerEditCommands::addEditing()
{
    // A local reference lets the simple commands capture the session alone instead of this.
    ViewerSession &session = m_session;
    // deleteSelection returns how many balloons went; reportDeleted stays silent for 0.
    m_actions.add(ViewerCommand::deleteSelection, QStringLiteral("Delete balloon"),
        QStringLiteral("delete"), [this] { reportDeleted(m_session.deleteSelection()); },
        QStringLiteral("delete"), {QKeySequence(Qt::CTRL | Qt::Key_D)});
    m_actions.add(
        ViewerCommand::undo, QStringLiteral("Undo"), QStringLiteral("undo"),
        [&session] { session.undo(); }, QStringLiteral("undo"));
    m_actions.add(
        ViewerCommand::redo, QStringLiteral("Redo"), QStringLiteral("redo"),
        [&session] { session.redo(); }, QStringLiteral("redo"));
    m_actions.add(
        ViewerCommand::escape, QStringLiteral("Deselect / Select tool"), QString(),
        [&session] { session.escape(); }, QStringLiteral("escape"));
    m_actions.add(
        ViewerCommand::cycleShape, QStringLiteral("Cycle Balloon Shape"), QString(),
        [this] {
            // cycleShape returns the new placement shape, which gives the toast its title and its
            // icon.
            const BalloonShape shape = m_session.cycleShape();
            AppToast::golden(m_host,
                QStringLiteral("Shape: ") + BalloonShapeStyle::displayName(shape),
                QStringLiteral("Placement shape updated (Ctrl+S)"), std::nullopt,
                BalloonShapeStyle::iconName(shape));
        },
        QStringLiteral("toggle_shape"));
    m_actions.add(ViewerCommand::selectAll, QStringLiteral("Select all on page"), QString(),
        [this] {
            const QStringList ids = m_session.selectAllOnPage();
            // Nothing selected means nothing to report, so no toast.
            if (ids.isEmpty())
                return;
            // Plural also for a single balloon, as the key has always said.
            AppToast::golden(m_host,
                QString::number(ids.size()) + QStringLiteral(" Balloons Selected"),
                QStringLiteral("Press Delete to remove all selected"));
        },
        {}, {QKeySequence(Qt::CTRL | Qt::Key_A)});
    m_actions.add(ViewerCommand::rotateBalloonCw, QStringLiteral("Turn box clockwise"), QString(),
        [&session] { session.rotateSelected(ViewerSession::rotationStep); }, {},
        {QKeySequence(Qt::Key_R)});
    m_actions.add(ViewerCommand::rotateBalloonCcw, QStringLiteral("Turn box counter-clockwise"),
        QString(), [&session] { session.rotateSelected(-ViewerSession::rotationStep); }, {},
        {QKeySequence(Qt::SHIFT | Qt::Key_R)});

    struct Nudge
    {
        QString id;
        QString text;
        double dx, dy;
        QKeyCombination key;
    };
    const double near = ViewerSession::nudgeStep;
    const double far = ViewerSession::nudgeStepLarge;
    for (const Nudge &nudge : std::initializer_list<Nudge> {
             {ViewerCommand::nudgeLeft, QStringLiteral("Nudge left"), -near, 0, Qt::Key_Left},
             {ViewerCommand::nudgeRight, QStringLiteral("Nudge right"), near, 0, Qt::Key_Right},
             {ViewerCommand::nudgeUp, QStringLiteral("Nudge up"), 0, -near, Qt::Key_Up},
             {ViewerCommand::nudgeDown, QStringLiteral("Nudge down"), 0, near, Qt::Key_Down},
             {ViewerCommand::nudgeLeftFar, QStringLiteral("Nudge left ×5"), -far, 0,
                 Qt::SHIFT | Qt::Key_Left},
             {ViewerCommand::nudgeRightFar, QStringLiteral("Nudge right ×5"), far, 0,
                 Qt::SHIFT | Qt::Key_Right},
             {ViewerCommand::nudgeUpFar, QStringLiteral("Nudge up ×5"), 0, -far,
                 Qt::SHIFT | Qt::Key_Up},
             {ViewerCommand::nudgeDownFar, QStringLiteral("Nudge down ×5"), 0, far,
                 Qt::SHIFT | Qt::Key_Down},
         }) {
        // dx and dy are copied because the lambda outlives the loop, and with it the initializer
        // list that holds each Nudge.
        const double dx = nudge.dx;
        const double dy = nudge.dy;
        m_actions.add(nudge.id, nudge.text, QString(),
            [&session, dx, dy] { session.nudgeSelected(dx, dy); }, {}, {QKeySequence(nudge.key)});
    }

    struct Tool
    {
        QString id;
        QString text;
        ToolMode tool;
    };
    for (const Tool &tool : std::initializer_list<Tool> {
             {ViewerCommand::toolSelect, QStringLiteral("Select / Pointer Tool"), ToolMode::select},
             {ViewerCommand::toolBalloon, QStringLiteral("Add Balloon Tool"), ToolMode::addBalloon},
             {ViewerCommand::toolScan, QStringLiteral("Scan Region (AI OCR) Tool"),
                 ToolMode::scanRegion},
             {ViewerCommand::toolArrow, QStringLiteral("Arrow Annotation Tool"),
                 ToolMode::annotateArrow},
             {ViewerCommand::toolText, QStringLiteral("Text Annotation Tool"),
                 ToolMode::annotateText},
             {ViewerCommand::toolHighlight, QStringLiteral("Highlight Area Tool"),
                 ToolMode::annotateHighlight},
         }) {
        // Copied for the same reason as the nudge offsets: the lambda outlives the list it comes
        // from.
        const ToolMode mode = tool.tool;
        m_actions.add(
            tool.id, tool.text, QString(), [&session, mode] { session.setTool(mode); }, tool.id);
    }
}

void ViewerEditCommands::addMenu()
{
    // One callable shared by every entry that only shows the coming-soon toast.
    const auto soon = [this] { comingSoon(m_host); };
    m_actions.add(ViewerCommand::exportPdf, QStringLiteral("Export PDF"),
        QStringLiteral("picture_as_pdf"), soon);
    m_actions.add(ViewerCommand::exportExcel, QStringLiteral("Export Excel (Standard)"),
        QStringLiteral("table_chart"), soon);
    m_actions.add(ViewerCommand::exportAs9102, QStringLiteral("Export AS9102 / PPAP Form 3"),
        QStringLiteral("assignment"), soon, QStringLiteral("export_excel"));
    m_actions.add(ViewerCommand::exportCsv, QStringLiteral("Export CSV"),
        QStringLiteral("description"), soon);
    m_actions.add(ViewerCommand::exportNcr, QStringLiteral("Export NCR Report"),
        QStringLiteral("report_problem"), soon);
    // A switch, not a command: its work is given by the export controller.
    m_actions.add(ViewerCommand::exportProjectWide, QStringLiteral("Reports Cover All Drawings"),
        QStringLiteral("library_books"), [] {});
    m_actions.add(ViewerCommand::print, QStringLiteral("Print"), QStringLiteral("print"), soon,
        QStringLiteral("export_pdf"));
    m_actions.add(ViewerCommand::autoBalloon, QStringLiteral("AI Auto Balloon"),
        QStringLiteral("auto_awesome"), [this] {
            // Without a real drawing file this only shows a toast; otherwise it switches to the
            // scan tool. followSession hides it while recognition is off.
            if (!m_session.hasDrawingFile()) {
                AppToast::info(m_host, QStringLiteral("Load Drawing First"),
                    QStringLiteral("Load a real blueprint drawing file first"));
                return;
            }
            m_session.setTool(ToolMode::scanRegion);
        });
    m_actions.add(
        ViewerCommand::renumber, QStringLiteral("Renumber Balloons"),
        QStringLiteral("format_list_numbered"), [this] { openRenumberDialog(); },
        QStringLiteral("quick_position"));
    m_actions.add(ViewerCommand::apiKeys, QStringLiteral("API Keys"), QStringLiteral("key"), soon);
    m_actions.add(ViewerCommand::revisionHistory, QStringLiteral("Revision History"),
        QStringLiteral("history"), [this] { openRevisionHistory(); });
    m_actions.add(ViewerCommand::shortcuts, QStringLiteral("Keyboard Shortcuts"),
        QStringLiteral("keyboard"), [this] { openShortcuts(); });
    m_actions.add(ViewerCommand::themeStudio, QStringLiteral("Theme Studio"),
        QStringLiteral("palette"), [this] { openThemeStudio(); });
}

void ViewerEditCommands::addRecognition()
{
    // Both need a drawing file; a handler given later keeps that check by calling this first.
    const auto needsFile = [this] {
        if (m_session.hasDrawingFile())
            return true;
        AppToast::info(m_host, QStringLiteral("Load Drawing First"),
            QStringLiteral("Please load a valid drawing file"));
        return false;
    };
    m_actions.add(ViewerCommand::scanRegion, QStringLiteral("Scan Region"),
        QStringLiteral("crop_free"), [this, needsFile] {
            if (needsFile())
                m_session.setTool(ToolMode::scanRegion);
        });
    m_actions.add(ViewerCommand::fullPageScan, QStringLiteral("Full Page Scan"),
        QStringLiteral("document_scanner"), [this, needsFile] {
            if (!needsFile())
                return;
            // Leaves the select tool active before the coming-soon toast, so no scan tool stays
            // armed.
            m_session.setTool(ToolMode::select);
            comingSoon(m_host);
        });
}

void ViewerEditCommands::followSession()
{
    // The three checks use different tests: delete follows hasSelection, rotation follows
    // canRotateSelected, and every nudge is enabled only while selectedBalloon has a value.
    const auto selection = [this] {
        const bool selected = m_session.selectedBalloon().has_value();
        m_actions.setEnabled(ViewerCommand::deleteSelection, m_session.hasSelection());
        m_actions.setEnabled(ViewerCommand::rotateBalloonCw, m_session.canRotateSelected());
        m_actions.setEnabled(ViewerCommand::rotateBalloonCcw, m_session.canRotateSelected());
        for (const QString &id :
            {ViewerCommand::nudgeLeft, ViewerCommand::nudgeRight, ViewerCommand::nudgeUp,
                ViewerCommand::nudgeDown, ViewerCommand::nudgeLeftFar, ViewerCommand::nudgeRightFar,
                ViewerCommand::nudgeUpFar, ViewerCommand::nudgeDownFar}) {
            m_actions.setEnabled(id, selected);
        }
    };
    const auto history = [this] {
        m_actions.setEnabled(ViewerCommand::undo, m_session.canUndo());
        m_actions.setEnabled(ViewerCommand::redo, m_session.canRedo());
    };
    const auto modes = [this] {
        const bool on = m_session.isRecognitionEnabled();
        for (const QString &id : {ViewerCommand::autoBalloon, ViewerCommand::apiKeys,
                 ViewerCommand::scanRegion, ViewerCommand::fullPageScan}) {
            // Recognition commands are both disabled and hidden while recognition is off; an id
            // with no action is skipped.
            if (QAction *action = m_actions.action(id)) {
                action->setEnabled(on);
                action->setVisible(on);
            }
        }
    };
    connect(&m_session, &ViewerSession::selectionChanged, this, selection);
    // Balloon edits re-run the selection checks as well as the undo and redo state, while
    // selection changes alone leave undo and redo as they are.
    connect(&m_session, &ViewerSession::balloonsChanged, this, selection);
    connect(&m_session, &ViewerSession::balloonsChanged, this, history);
    connect(&m_session, &ViewerSession::modesChanged, this, modes);
    // Applies all three once so the actions match the session before any signal arrives.
    selection();
    history();
    modes();
}

void ViewerEditCommands::deleteWithToast(const QStringList &ids)
{
    // Runs the delete inside guarded; the toast appears only after deleteBalloons returns, with
    // the count it gave.
    guarded(m_host, operationFailedTitle(), [&] { reportDeleted(m_session.deleteBalloons(ids)); });
}

void ViewerEditCommands::reportDeleted(qsizetype count)
{
    if (count == 0)
        return;
    // The delete is one step of the drawing's history: the toast offers to take it back.
    const QPointer<ViewerEditCommands> self(this);
    AppToast::goldenWithAction(m_host, countedBalloons(count, QStringLiteral(" Deleted")),
        QStringLiteral("Removed from inspection drawing"), QStringLiteral("Undo"), [self] {
            if (self)
                self->m_actions.trigger(ViewerCommand::undo);
        });
}

void ViewerEditCommands::refocusHostOnClose(QWidget *dialog)
{
    // Only a QDialog is opened here; any other widget just gets the delete-on-close flag.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (auto *asDialog = qobject_cast<QDialog *>(dialog)) {
        // finished comes on both accept and reject, and focus goes back to the host only while it
        // still exists.
        connect(asDialog, &QDialog::finished, this, [this] {
            if (m_host)
                m_host->setFocus(Qt::OtherFocusReason);
        });
        asDialog->open();
    }
}

void ViewerEditCommands::openRenumberDialog()
{
    auto *dialog = new RenumberDialog(m_host);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The start number is copied out so the inner lambda uses only the value; the toast shows
        // only after renumber returns.
        const int start = dialog->startNumber();
        guarded(m_host, operationFailedTitle(), [this, start] {
            m_session.renumber(start);
            AppToast::golden(m_host, QStringLiteral("Balloons Renumbered"),
                QStringLiteral("Sequential ordering from #") + QString::number(start));
        });
    });
    refocusHostOnClose(dialog);
}

void ViewerEditCommands::openRevisionHistory()
{
    auto *dialog = new RevisionHistoryDialog(
        m_session.drawing(),
        [this](const Drawing &changed) {
            // The changed drawing is written to the project's drawings provider first, then into
            // the session, so both hold the same revision.
            m_context.providers->drawingsProvider(m_session.projectId()).updateDrawing(changed);
            m_session.setDrawing(changed);
        },
        m_host);
    refocusHostOnClose(dialog);
}

void ViewerEditCommands::openShortcuts()
{
    refocusHostOnClose(
        new KeyboardShortcutsDialog(m_context.providers->shortcutsProvider(), m_host));
}

void ViewerEditCommands::openThemeStudio()
{
    // Without a theme preset in the context, the command does nothing.
    if (m_context.themePreset)
        refocusHostOnClose(new ThemePickerDialog(*m_context.themePreset, m_host));
}

} // namespace markora
