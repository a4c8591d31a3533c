/*
 * Drives the whole app under Qt Test to check that it can be used by keyboard alone and that
 * assistive technology can read it. The checks cover the card grid's arrow keys, Enter on buttons,
 * a name on every interactive control, a Tab-and-Enter walk from the projects screen to moving a
 * balloon, the balloon crosshair, F6 between panes, and the canvas exposed as a list of balloons.
 * Before each test, init builds a new database file and a MarkoraApp that shows the projects
 * screen and holds the active window. cleanup destroys the app before the database it points at.
 * seedDrawing stores three balloons out of number order, and openViewer pushes a viewer for them
 * on top of whatever screen is showing.
 */
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_session.h"
#include "sample_dialogs.h"
#include "screens/drawing_viewer_screen.h"
#include "screens/project_detail_screen.h"
#include "screens/projects_screen.h"
#include "theme/active_theme.h"
#include "widgets/button_key_activator.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/gdt_reference_sheet.h"
#include "widgets/inspection/column_customizer_dialog.h"
#include "widgets/inspection/group_edit_dialog.h"
#include "widgets/inspection/plan_parameter_sheet.h"
#include "widgets/message_dialog.h"
#include "widgets/project_detail/drawing_grid_view.h"
#include "widgets/projects/create_project_dialog.h"
#include "widgets/projects/project_grid_view.h"
#include "widgets/projects/settings_dialog.h"
#include "widgets/recognition/ai_result_dialog.h"
#include "widgets/recognition/api_key_dialog.h"
#include "widgets/recognition/feature_edit_dialog.h"
#include "widgets/recognition/full_page_scan_dialog.h"
#include "widgets/recognition/scan_progress_dialog.h"
#include "widgets/revisions/new_revision_dialog.h"
#include "widgets/revisions/revision_history_dialog.h"
#include "widgets/theme_picker_dialog.h"
#include "widgets/viewer/annotation_text_dialog.h"
#include "widgets/viewer/bulk_action_bar.h"
#include "widgets/viewer/drawing_toolbar.h"
#include "widgets/viewer/keyboard_shortcuts_dialog.h"
#include "widgets/viewer/renumber_dialog.h"
#include "widgets/viewer/viewer_right_panel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Derives id and part number from the name: "Gearbox" gives id "id-Gearbox" and part number
// "PN-Gearbox", always at revision B, with created and updated set to the same current time.
Project makeProject(const QString &name, ProjectStatus status = ProjectStatus::inProgress)
{
    Project p;
    p.id = u"id-"_s + name;
    p.name = name;
    p.partNumber = u"PN-"_s + name;
    p.revision = u"B"_s;
    p.status = status;
    p.createdAt = p.updatedAt = QDateTime::currentDateTime();
    return p;
}

// Project i is named "Part i", so index and name agree; the grid tests expect "Part 1" at index 1.
// A count of zero gives an empty list.
QList<Project> someProjects(int count)
{
    QList<Project> projects;
    for (int i = 0; i < count; ++i)
        projects << makeProject(u"Part %1"_s.arg(i));
    return projects;
}

// Only these widget kinds count as controls: Qt's standard input widgets and item views plus the
// app's card grid and balloon overlay. Labels, frames and other containers are never checked for a
// name.
bool isInteractive(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const CardGridView *>(w) || qobject_cast<const BalloonOverlay *>(w);
}

// Interactive widgets on show that assistive technology would announce without a name.
QStringList unnamedControls(QWidget *root)
{
    QStringList unnamed;
    // findChildren returns descendants only, so the root is added in front to check it too, as
    // when a bare grid or dialog is the root.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        // isVisibleTo(root) judges visibility relative to the root, so controls on hidden stack
        // pages or collapsed panels are skipped even when the root itself is not yet on screen.
        if (!w->isVisibleTo(root) || !isInteractive(w))
            continue;
        // A scroll bar belongs to its scroll area, the text of a spin box to the box: they
        // carry the name.
        if (qobject_cast<QAbstractSlider *>(w) && w->parentWidget()
            && w->parentWidget()->objectName().startsWith(u"qt_scrollarea"_s))
            continue;
        if (w->objectName() == u"qt_spinbox_lineedit"_s)
            continue;
        // A widget with no accessible interface, or whose name is empty after trimming, is
        // reported as "ClassName 'objectName'" so the failure message says which control to fix.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className()) + u" '"_s + w->objectName()
                    + u"'"_s;
    }
    return unnamed;
}

// A one-page drawing of the project whose balloons lie in the list as numbers 2, 1, 3, the
// first with a full record, so number order and list order differ.
Drawing seedDrawing(DatabaseService &db, const QString &projectId)
{
    // The import time is fixed rather than taken from the clock, and the drawing id is derived
    // from the project id, so each project gets its own drawing.
    const Drawing drawing {.id = u"drawing-"_s + projectId,
        .projectId = projectId,
        .name = u"Gearbox sheet"_s,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    db.insertDrawing(drawing);
    const struct
    {
        int number;
        double x, y;
    } rows[] = {{2, 0.7, 0.3}, {1, 0.2, 0.2}, {3, 0.5, 0.8}};
    for (const auto &row : rows) {
        // Balloon ids look like "b2-<projectId>", so seeding two projects in one database never
        // collides.
        const QString id = u"b%1-"_s.arg(row.number) + projectId;
        db.insertBalloon(Balloon {.id = id,
            .drawingId = drawing.id,
            .normalizedX = row.x,
            .normalizedY = row.y,
            .number = row.number});
        // Every balloon gets an inspection record; only number 2 gets a dimension, a nominal value
        // and a fail result, which the canvas test reads back as its accessible description while
        // the others stay pending.
        InspectionData record {.id = id + u"_insp"_s, .balloonId = id};
        if (row.number == 2) {
            record.dimensionValue = u"Ø10 H7"_s;
            record.nominalValue = u"10.000"_s;
            record.status = InspectionStatus::fail;
        }
        db.upsertInspection(record);
    }
    return drawing;
}

// Text for failure messages: the class and object name of the widget holding the focus, or "none".
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? QString::fromLatin1(w->metaObject()->className()) + u" "_s + w->objectName()
             : u"none"_s;
}

} // namespace

// Each slot runs between init and cleanup, so every test starts from a new database and a new
// window on the projects screen.
class TestKeyboardAccess final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void arrowsMoveTheCardFocus_data();
    void arrowsMoveTheCardFocus();
    void cardKeysActOnTheFocusedCard();
    void gridIsAnAccessibleList();
    void enterPressesTheFocusedButton();
    void everyControlHasAName();
    void everyDialogControlHasAName_data();
    void everyDialogControlHasAName();
    void keyboardOnlyFromStartToBalloon();
    void tabWalksThePageAndLeavesAtTheEnd();
    void crosshairPlacesABalloonAndF6CyclesThePanes();
    void viewerMenuIsNamedToAssistiveTechnology();
    void canvasIsAnAccessibleListOfBalloons();

private:
    ProjectsScreen *projectsScreen() const;
    DrawingViewerScreen *openViewer();

    // One temporary directory serves the whole run; each init puts a new database file in it,
    // named by the millisecond clock, so no test sees another's data.
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_db;
    // Constructed with a pointer to m_db, so cleanup must reset it before the database.
    std::unique_ptr<MarkoraApp> m_app;
};

void TestKeyboardAccess::initTestCase()
{
    // Redirects standard paths to test locations so settings and data files never touch the user's
    // own.
    QStandardPaths::setTestModeEnabled(true);
    // Installed once before any test, so every test, including the plain-button Enter test, runs
    // with it in place.
    ButtonKeyActivator::install();
}

void TestKeyboardAccess::init()
{
    m_db = std::make_unique<DatabaseService>(
        m_dir.filePath(u"k%1.db"_s.arg(QDateTime::currentMSecsSinceEpoch())));
    MarkoraApp::Options options;
    options.showSplash = false;
    options.database = m_db.get();
    // The splash is off so the projects screen is the first thing shown and takes the focus
    // straight away.
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1200, 800);
    // No transition, so the screen is in place before show and key events reach it at once.
    m_app->navigator()->replace(
        new ProjectsScreen(m_app->context(), std::nullopt), Transition::none);
    m_app->show();
    m_app->activateWindow();
    // Key clicks and QApplication::focusWidget only behave as a user would see them in the active
    // window, so every test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(m_app.get()));
}

void TestKeyboardAccess::cleanup()
{
    m_app.reset();
    m_db.reset();
}

ProjectsScreen *TestKeyboardAccess::projectsScreen() const
{
    // Null when another screen, such as a project's detail, is on top.
    return qobject_cast<ProjectsScreen *>(m_app->navigator()->top());
}

void TestKeyboardAccess::arrowsMoveTheCardFocus_data()
{
    // Ten cards in three columns (the grid is 1000 wide): 0 1 2 / 3 4 5 / 6 7 8 / 9.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("focused");
    // From no focused card (-1) the first Right lands on card 0 rather than moving on to card 1.
    QTest::newRow("first key lands on the first card") << QList<int> {Qt::Key_Right} << 0;
    QTest::newRow("right, right") << QList<int> {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 2;
    QTest::newRow("down a row") << QList<int> {Qt::Key_Home, Qt::Key_Down} << 3;
    // Home then Right focuses 1, and Down goes to 4 and then 7; one more Down would need card 10,
    // which doesn't exist, so the focus stays on 7 instead of dropping to card 9.
    QTest::newRow("down stays in the last full row")
        << QList<int> {Qt::Key_Home, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 7;
    QTest::newRow("up at the top stays")
        << QList<int> {Qt::Key_Home, Qt::Key_Right, Qt::Key_Up} << 1;
    QTest::newRow("left at the start stays") << QList<int> {Qt::Key_Home, Qt::Key_Left} << 0;
    QTest::newRow("end") << QList<int> {Qt::Key_End} << 9;
    QTest::newRow("right at the end stays") << QList<int> {Qt::Key_End, Qt::Key_Right} << 9;
}

void TestKeyboardAccess::arrowsMoveTheCardFocus()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, focused);
    ProjectGridView grid;
    grid.resize(1000, 600);
    grid.setProjects(someProjects(10));
    grid.show();
    // The expected indices assume three columns at this width; the check fails early if the layout
    // ever gives a different count.
    QCOMPARE(grid.columnCount(), 3);
    // Clears any card focus, so every row starts from the same state.
    grid.setFocusedIndex(-1);
    for (const int key : keys)
        QTest::keyClick(&grid, Qt::Key(key));
    QCOMPARE(grid.focusedIndex(), focused);
}

void TestKeyboardAccess::cardKeysActOnTheFocusedCard()
{
    ProjectGridView grid;
    grid.resize(1200, 600);
    grid.setProjects(someProjects(5));
    QSignalSpy open(&grid, &ProjectGridView::openRequested);
    QSignalSpy remove(&grid, &ProjectGridView::deleteRequested);
    QTest::keyClick(&grid, Qt::Key_Right); // focus the first card
    // Moves from card 0 to card 1, "Part 1", which all three action keys then act on.
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Return);
    // Return and Space both open, hence two openRequested emissions; Delete asks for removal once.
    QTest::keyClick(&grid, Qt::Key_Space);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(open.size(), 2);
    QCOMPARE(open.at(0).at(0).value<Project>().name, u"Part 1"_s);
    QCOMPARE(remove.size(), 1);
    QCOMPARE(remove.at(0).at(0).value<Project>().name, u"Part 1"_s);

    // A shorter list keeps the focus on a card that exists.
    grid.setProjects(someProjects(1));
    // The focused index was 1; with a single project left it is clamped to 0.
    QCOMPARE(grid.focusedIndex(), 0);
}

void TestKeyboardAccess::gridIsAnAccessibleList()
{
    ProjectGridView grid;
    grid.resize(900, 600);
    QList<Project> projects = someProjects(3);
    // A status other than the default on card 1 checks that the description carries each card's
    // own status, compared case-insensitively.
    projects[1].status = ProjectStatus::underReview;
    grid.setProjects(projects);
    grid.show();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 3);
    QAccessibleInterface *second = list->child(1);
    QCOMPARE(second->role(), QAccessible::ListItem);
    QCOMPARE(second->text(QAccessible::Name), u"Part 1"_s);
    const QString description = second->text(QAccessible::Description);
    QVERIFY2(description.contains(u"Part number PN-Part 1"_s), qPrintable(description));
    QVERIFY2(description.contains(u"Revision B"_s), qPrintable(description));
    QVERIFY2(description.contains(u"Under Review"_s, Qt::CaseInsensitive), qPrintable(description));
    QCOMPARE(list->indexOfChild(second), 1);
    QCOMPARE(second->parent(), list);
    // The item lies where the card is drawn, and hit testing finds it there.
    const QRect where = second->rect();
    // The item's rect is in screen coordinates, and childAt takes the same, so the centre of the
    // card must hit that very item.
    QCOMPARE(list->childAt(where.center().x(), where.center().y()), second);

    // The same list interface follows a new project list: the count drops to two and the names are
    // re-read.
    grid.setProjects(someProjects(2));
    QCOMPARE(list->childCount(), 2);
    QCOMPARE(list->child(1)->text(QAccessible::Name), u"Part 1"_s);
}

void TestKeyboardAccess::enterPressesTheFocusedButton()
{
    // A plain QWidget rather than a dialog, so no default-button handling can be what makes Enter
    // click.
    QWidget window;
    auto *button = new QPushButton(u"Go"_s, &window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    // The keypad's Enter arrives as Key_Enter with the keypad modifier, and must click just as
    // Return does.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicked.size(), 2);
    // A modified Enter is someone else's shortcut.
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(clicked.size(), 2);
}

DrawingViewerScreen *TestKeyboardAccess::openViewer()
{
    const Project project = makeProject(u"Gearbox"_s);
    // The project goes in through the provider, so screens watching it update; the drawing and
    // balloons go straight into the database.
    m_app->providers()->projectsProvider().addProject(project);
    const Drawing drawing = seedDrawing(*m_db, project.id);
    auto *viewer = new DrawingViewerScreen(m_app->context(), drawing, project.id);
    // Pushed without a transition over whatever screen is showing, and returned without waiting,
    // so callers wait for the viewer's focus themselves.
    m_app->navigator()->push(viewer, Transition::none);
    return viewer;
}

void TestKeyboardAccess::everyControlHasAName()
{
    // The empty state, then the full screen with cards, then a project's screen.
    QVERIFY2(unnamedControls(m_app.get()).isEmpty(),
        qPrintable(unnamedControls(m_app.get()).join(u", "_s)));
    // Adding a project swaps the empty state for the card grid, whose controls are then checked.
    m_app->providers()->projectsProvider().addProject(makeProject(u"Housing"_s));
    QVERIFY2(unnamedControls(m_app.get()).isEmpty(),
        qPrintable(unnamedControls(m_app.get()).join(u", "_s)));
    // With the only card focused, Return opens its detail screen; QTRY waits for the navigator to
    // show it.
    projectsScreen()->findChild<ProjectGridView *>()->setFocusedIndex(0);
    QTest::keyClick(projectsScreen()->findChild<ProjectGridView *>(), Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<ProjectDetailScreen *>(m_app->navigator()->top()));
    QVERIFY2(unnamedControls(m_app.get()).isEmpty(),
        qPrintable(unnamedControls(m_app.get()).join(u", "_s)));
    // The viewer with every panel on show.
    DrawingViewerScreen *viewer = openViewer();
    viewer->setMinimapShown(true);
    // The minimap and a selected balloon are shown so panels and controls that appear only with
    // them are checked too.
    viewer->session().selectBalloon(viewer->session().balloonList().first());
    QVERIFY2(unnamedControls(viewer).isEmpty(), qPrintable(unnamedControls(viewer).join(u", "_s)));
    // The side panels, the layers and the bulk bar.
    for (const char *tile : {"shapeTile", "positionTile"}) {
        auto *button = viewer->findChild<QAbstractButton *>(QString::fromLatin1(tile));
        QVERIFY(button);
        button->click();
        QVERIFY2(
            unnamedControls(viewer).isEmpty(), qPrintable(unnamedControls(viewer).join(u", "_s)));
    }
    // The right panel's second tab, then Ctrl+A, which selects all balloons and must bring up the
    // bulk action bar.
    viewer->rightPanel()->tabBar()->setCurrentIndex(1);
    QTest::keyClick(viewer, Qt::Key_A, Qt::ControlModifier);
    QTRY_VERIFY(viewer->findChild<BulkActionBar *>()->isVisible());
    QVERIFY2(unnamedControls(viewer).isEmpty(), qPrintable(unnamedControls(viewer).join(u", "_s)));
}

void TestKeyboardAccess::everyDialogControlHasAName_data()
{
    QTest::addColumn<QString>("dialog");
    // One data row per sample dialog name, so a failure names the dialog.
    for (const char *name : testing::sampleDialogNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestKeyboardAccess::everyDialogControlHasAName()
{
    QFETCH(QString, dialog);
    // The factory builds a dialog from its name with the app as context; null would mean an
    // unknown name, hence the check.
    const std::unique_ptr<QWidget> shown = testing::makeSampleDialog(dialog, *m_app);
    QVERIFY(shown);
    shown->show();
    const QStringList unnamed = unnamedControls(shown.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
}

void TestKeyboardAccess::keyboardOnlyFromStartToBalloon()
{
    QVERIFY(projectsScreen());
    // Tab through the screen until "New Project" has the focus.
    QAbstractButton *newProject = nullptr;
    // Up to 40 Tabs, each sent to the focused widget, or to the window while nothing has the focus
    // yet.
    for (int i = 0; i < 40 && !newProject; ++i) {
        QTest::keyClick(
            QApplication::focusWidget() ? QApplication::focusWidget() : m_app.get(), Qt::Key_Tab);
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (focused && focused->text() == u"New Project"_s)
            newProject = focused;
    }
    QVERIFY2(newProject, "Tab never reached New Project");

    // The dialog starts with the focus in its name field; Enter is its default action.
    bool answered = false;
    // The dialog is modal, so the Return on New Project blocks until it closes; this runs from a
    // timer inside the dialog's event loop and retries every 10 ms until the dialog and its
    // focused field exist. It is a std::function so the lambda can schedule itself again.
    std::function<void()> answer = [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->focusWidget()) {
            QTimer::singleShot(10, this, answer);
            return;
        }
        QTest::keyClicks(dialog->focusWidget(), u"Gearbox"_s);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        answered = true;
    };
    QTimer::singleShot(0, this, answer);
    QTest::keyClick(newProject, Qt::Key_Return);
    // Still false here means the dialog never appeared or was never answered before the click
    // returned.
    QVERIFY(answered);
    QCOMPARE(m_app->providers()->projectsProvider().state().size(), 1);
    // Gives the newly created project one drawing, so its detail screen later shows a single
    // drawing card.
    seedDrawing(*m_db, m_app->providers()->projectsProvider().state().first().id);
    m_app->activateWindow(); // as the window system does when the dialog goes
    QVERIFY(QTest::qWaitForWindowActive(m_app.get()));

    auto *grid = projectsScreen()->findChild<ProjectGridView *>();
    QTRY_VERIFY2(grid->hasFocus(),
        qPrintable(QApplication::focusWidget()
                ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
                    + QApplication::focusWidget()->objectName()
                : u"none"_s));
    // On gaining the focus the grid puts it on its first card, which Return then opens.
    QCOMPARE(grid->focusedIndex(), 0);
    QTest::keyClick(grid, Qt::Key_Return);
    auto *detail = qobject_cast<ProjectDetailScreen *>(m_app->navigator()->top());
    QVERIFY(detail);
    QCOMPARE(detail->project().name, u"Gearbox"_s);

    // Tab to the drawings (arriving puts the focus on the first card), Enter opens the viewer.
    auto *drawings = detail->findChild<DrawingGridView *>();
    // The drawing cards load after the screen appears, so the loop waits for the single card
    // before tabbing.
    QTRY_COMPARE(drawings->cardCount(), 1);
    for (int i = 0; i < 40 && !drawings->hasFocus(); ++i)
        QTest::keyClick(
            QApplication::focusWidget() ? QApplication::focusWidget() : m_app.get(), Qt::Key_Tab);
    QVERIFY2(drawings->hasFocus(), qPrintable(focusName()));
    QTest::keyClick(drawings, Qt::Key_Return);
    auto *viewer = qobject_cast<DrawingViewerScreen *>(m_app->navigator()->top());
    QVERIFY(viewer);
    QTRY_VERIFY2(viewer->hasFocus(), qPrintable(focusName()));

    // Tab selects balloon 1 (the second in the list), an arrow moves it one canvas unit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const std::optional<Balloon> selected = viewer->session().selectedBalloon();
    QVERIFY(selected);
    QCOMPARE(selected->number, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    const QList<Balloon> stored = m_db->getBalloonsForDrawing(selected->drawingId);
    const auto moved = std::find_if(
        stored.cbegin(), stored.cend(), [&](const Balloon &b) { return b.id == selected->id; });
    QVERIFY(moved != stored.cend());
    // Read back from the database, so the move must have been stored, not only shown: x grows by
    // exactly 1/1200 and y is unchanged.
    QCOMPARE(moved->normalizedX, selected->normalizedX + 1.0 / 1200.0);
    QCOMPARE(moved->normalizedY, selected->normalizedY);
}

void TestKeyboardAccess::crosshairPlacesABalloonAndF6CyclesThePanes()
{
    DrawingViewerScreen *viewer = openViewer();
    QTRY_VERIFY(viewer->hasFocus());
    BalloonOverlay *overlay = viewer->overlay();
    // Taken before the tool is used, so exactly one new balloon can be counted.
    const qsizetype before = viewer->session().balloonList().size();

    // The balloon tool: Enter shows the crosshair, Shift+Right moves it a twentieth of the
    // page, Enter places a balloon there, Escape puts it away.
    viewer->session().setTool(ToolMode::addBalloon);
    QTest::keyClick(viewer, Qt::Key_Return);
    QVERIFY(overlay->crosshair());
    const QPointF start = *overlay->crosshair();
    QTest::keyClick(viewer, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(viewer, Qt::Key_Down);
    // Shift+Right adds 0.05 and plain Down adds 0.005, each capped at 1.0; from 0.5, 0.5 the
    // crosshair goes to 0.55, 0.505.
    QCOMPARE(overlay->crosshair()->x(), std::min(start.x() + 0.05, 1.0));
    QCOMPARE(overlay->crosshair()->y(), std::min(start.y() + 0.005, 1.0));
    const QPointF at = *overlay->crosshair();
    QTest::keyClick(viewer, Qt::Key_Return);
    // Enter placed one balloon, selected it, and put it exactly at the crosshair's point.
    QCOMPARE(viewer->session().balloonList().size(), before + 1);
    const std::optional<Balloon> placed = viewer->session().selectedBalloon();
    QVERIFY(placed);
    QCOMPARE(placed->normalizedX, at.x());
    QCOMPARE(placed->normalizedY, at.y());
    QTest::keyClick(viewer, Qt::Key_Escape);
    // Escape takes away the crosshair, so the later F6 keys are not taken by the balloon tool.
    QVERIFY(!overlay->crosshair());

    // F6 goes on to the tool bar's first control, then the next pane, and back round.
    QTest::keyClick(viewer, Qt::Key_F6);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QVERIFY2(viewer->toolbar()->isAncestorOf(focused), qPrintable(focusName()));
    // The first tool bar control must carry a tool tip containing a space and an opening
    // parenthesis.
    QVERIFY2(focused->toolTip().contains(u" ("_s), qPrintable(focused->toolTip()));
    // Shift+F6 goes back round from the tool bar to the canvas.
    QTest::keyClick(focused, Qt::Key_F6, Qt::ShiftModifier);
    QTRY_VERIFY(viewer->hasFocus());
}

void TestKeyboardAccess::viewerMenuIsNamedToAssistiveTechnology()
{
    DrawingViewerScreen *viewer = openViewer();
    auto *button = viewer->findChild<QAbstractButton *>(u"menuButton"_s);
    QVERIFY(button);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), u"More actions"_s);
    // A mouse click opens the menu; QTRY waits until the popup is shown.
    QTest::mouseClick(button, Qt::LeftButton);
    auto *menu = viewer->findChild<QMenu *>(u"viewerMenu"_s);
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QAccessibleInterface *menuFace = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(menuFace);
    QCOMPARE(menuFace->text(QAccessible::Name), u"More actions"_s);
    // Every entry is in the tree, by its words.
    int named = 0;
    for (int i = 0; i < menuFace->childCount(); ++i) {
        QAccessibleInterface *entry = menuFace->child(i);
        // Separators and hidden entries have no text to announce and are skipped; every other
        // entry needs a name.
        if (entry->role() == QAccessible::Separator || entry->state().invisible)
            continue;
        QVERIFY2(!entry->text(QAccessible::Name).trimmed().isEmpty(), "an unnamed entry");
        ++named;
    }
    // At least five named entries must be found, so a menu whose entries never reach the
    // accessibility tree fails too.
    QVERIFY(named >= 5);
    menu->close();
}

void TestKeyboardAccess::tabWalksThePageAndLeavesAtTheEnd()
{
    DrawingViewerScreen *viewer = openViewer();
    QTRY_VERIFY(viewer->hasFocus());
    BalloonOverlay *overlay = viewer->overlay();
    QTRY_VERIFY(!viewer->transformation().value().isIdentity()); // fitted after the first frame
    // 0 stands for no selection; the seeded numbers are 1 to 3, so it never clashes.
    const auto selectedNumber = [viewer] {
        const std::optional<Balloon> b = viewer->session().selectedBalloon();
        return b ? b->number : 0;
    };

    // Close in on balloon 1, so balloon 3 lies off the view until Tab reaches it.
    QTest::keyClick(viewer, Qt::Key_Tab);
    QCOMPARE(selectedNumber(), 1);
    // Fit to the overlay, then zoom four times in on balloon 1's callout, so that balloon 3
    // further down the page is off the view.
    viewer->canvasController().fitToScreen(QSizeF(overlay->size()));
    viewer->canvasController().zoomToPointer(
        overlay->calloutRect(*viewer->session().selectedBalloon()).center(), 4.0);
    QTest::keyClick(viewer, Qt::Key_Tab);
    QCOMPARE(selectedNumber(), 2);
    // The last balloon in number order from 0 is balloon 3, though it is last in the list only by
    // chance.
    const Balloon third = ViewerSession::inNumberOrder(viewer->session().balloonList(), 0).last();
    QVERIFY(!QRectF(overlay->rect()).contains(overlay->calloutRect(third)));
    QTest::keyClick(viewer, Qt::Key_Tab);
    QCOMPARE(selectedNumber(), 3);
    const QRectF shown = overlay->calloutRect(*viewer->session().selectedBalloon());
    QVERIFY2(QRectF(overlay->rect()).contains(shown), "the view did not follow the selection");

    // The focus ring is drawn round the focused balloon in the theme's ring colour.
    const QImage image = overlay->grab().toImage();
    const QColor ring = ActiveTheme::instance().theme().focusRing();
    const QPoint above
        = (shown.center() - QPointF(0, shown.height() / 2 + BalloonOverlay::focusRingGap))
              .toPoint();
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy) {
        const QColor pixel = image.pixelColor(above + QPoint(0, dy));
        found = qAbs(pixel.red() - ring.red()) < 24 && qAbs(pixel.green() - ring.green()) < 24
            && qAbs(pixel.blue() - ring.blue()) < 24;
    }
    QVERIFY2(found, "no focus ring above the balloon");

    // Past the last balloon the focus leaves the canvas and the selection ends; Shift+Tab
    // comes back and walks from the other end.
    QTest::keyClick(viewer, Qt::Key_Tab);
    // The fourth Tab, past balloon 3, moves the focus off the canvas and clears the selection.
    QVERIFY2(!viewer->hasFocus(), qPrintable(focusName()));
    QCOMPARE(selectedNumber(), 0);
    // Backtab as the reason, as when the focus returns from the next control, so Shift+Tab starts
    // from the last balloon.
    viewer->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(viewer, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(selectedNumber(), 3);
    // Key_Backtab with Shift is the other form Shift+Tab can arrive in, and it moves one balloon
    // back, to 2.
    QTest::keyClick(viewer, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(selectedNumber(), 2);

    // A text field with the focus keeps its Tab.
    QLineEdit *field = nullptr;
    // The first visible line edit in the viewer, whatever panel holds it.
    for (QLineEdit *candidate : viewer->findChildren<QLineEdit *>()) {
        if (!field && candidate->isVisible())
            field = candidate;
    }
    QVERIFY(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    // The field's Tab moves the focus on as usual and leaves the balloon selection at 2.
    QCOMPARE(selectedNumber(), 2);
}

void TestKeyboardAccess::canvasIsAnAccessibleListOfBalloons()
{
    DrawingViewerScreen *viewer = openViewer();
    QTRY_VERIFY(viewer->hasFocus());
    QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(viewer->overlay());
    QVERIFY(canvas);
    QCOMPARE(canvas->role(), QAccessible::List);
    QCOMPARE(canvas->text(QAccessible::Name), u"Drawing canvas"_s);
    // Children come in number order, Balloon 1 to 3, though the balloons were stored as 2, 1, 3.
    QCOMPARE(canvas->childCount(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(canvas->child(i)->text(QAccessible::Name), u"Balloon %1"_s.arg(i + 1));
    QAccessibleInterface *second = canvas->child(1);
    QCOMPARE(second->role(), QAccessible::ListItem);
    // Child 1 is balloon 2, the only one with a full record, so its description joins dimension,
    // nominal value and result; balloon 1 has only its pending result.
    QCOMPARE(second->text(QAccessible::Description), u"Ø10 H7, nominal 10.000, result fail"_s);
    QCOMPARE(canvas->child(0)->text(QAccessible::Description), u"result pending"_s);
    QCOMPARE(second->parent(), canvas);
    QCOMPARE(canvas->indexOfChild(second), 1);
    const QRect where = second->rect();
    QCOMPARE(canvas->childAt(where.center().x(), where.center().y()), second);

    // The keyboard's balloon is the focused child. (The events that tell a screen reader so
    // are sent only while one listens, which the offscreen platform never does.)
    QTest::keyClick(viewer, Qt::Key_Tab);
    // Two Tabs select balloon 1 and then balloon 2, which must then be the focused, selected
    // child.
    QTest::keyClick(viewer, Qt::Key_Tab);
    QCOMPARE(canvas->focusChild(), second);
    QVERIFY(second->state().focused && second->state().selected);

    // The item stays itself while its balloon moves; a deleted balloon leaves the list (and
    // the one after it moves up).
    QTest::keyClick(viewer, Qt::Key_Down);
    // Down moves balloon 2, and the same interface object stays at index 1.
    QCOMPARE(canvas->child(1), second);
    // Delete removes balloon 2, so two items remain and balloon 3 moves up to index 1, with its
    // pending result.
    QTest::keyClick(viewer, Qt::Key_Delete);
    QCOMPARE(canvas->childCount(), 2);
    QVERIFY(canvas->child(1) != second);
    QCOMPARE(canvas->child(1)->text(QAccessible::Description), u"result pending"_s);
}

// Creates the QApplication that widget tests need, then runs every slot in declaration order.
QTEST_MAIN(TestKeyboardAccess)
#include "tst_keyboard_access.moc"
