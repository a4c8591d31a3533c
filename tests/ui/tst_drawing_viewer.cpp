/*
 * Drives the drawing viewer screen through keys, mouse clicks and session calls, then checks
 * balloons, selection, toasts, view fitting and what repaints. Each case gets a fresh
 * ViewerTestApp in init, with a project and default shortcuts. open stores a new drawing and
 * pushes a DrawingViewerScreen for it, waiting until the screen has focus so key clicks reach it.
 * add places balloons through the drawing's BalloonsNotifier, and balloons and viewer reach that
 * notifier and the viewer provider for state checks. RedrawCounter counts paints and child changes
 * on chosen widgets so that two cases can check an interaction repaints only the balloon layer.
 */
#include "common/clock.h"
#include "common/preferences.h"
#include "controllers/canvas_geometry.h"
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/balloons_notifier.h"
#include "providers/drawings_notifier.h"
#include "providers/keyboard_shortcuts.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/shortcuts_notifier.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "screens/drawing_viewer_screen.h"
#include "tests/fixtures/pdf_fixture.h"
#include "viewer_test_app.h"
#include "widgets/app_toast.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/drawing_canvas.h"
#include "widgets/recognition/api_key_dialog.h"
#include "widgets/recognition/full_page_scan_dialog.h"
#include "widgets/viewer/bulk_action_bar.h"
#include "widgets/viewer/drawing_toolbar.h"
#include "widgets/viewer/page_navigator.h"
#include "widgets/viewer/panel_resize_handle.h"
#include "widgets/viewer/renumber_dialog.h"
#include "widgets/viewer/viewer_actions.h"
#include "widgets/viewer/viewer_app_bar.h"
#include "widgets/viewer/viewer_bottom_panel.h"
#include "widgets/viewer/viewer_canvas_area.h"
#include "widgets/viewer/viewer_canvas_pane.h"
#include "widgets/viewer/viewer_panel_dock.h"
#include "widgets/viewer/viewer_summary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <QWindow>
#include <climits>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

// Registered so ToolMode and std::optional<double> can serve as QTest data columns.
Q_DECLARE_METATYPE(markora::ToolMode)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Counts what the window paints and rebuilds, per widget, between two readings.
class RedrawCounter final : public QObject
{
public:
    // From here on every paint and child or action change on the object is counted, until reset
    // clears the counts.
    void watch(QObject *object)
    {
        object->installEventFilter(this);
        m_watched.insert(object);
    }
    // Clears the counts but keeps watching, so a case can install the filters, reset, and measure
    // just the next interaction.
    void reset() { m_paints.clear(), m_rebuilds.clear(), m_area.clear(); }
    int paints(QObject *object) const { return m_paints.value(object); }
    // Pixels of the widget's paint regions added up.
    qint64 paintedArea(QObject *object) const { return m_area.value(object); }
    // Children or actions added or removed: a widget being built again.
    int rebuilds(QObject *object) const { return m_rebuilds.value(object); }

protected:
    // Only counts: returning false lets each event go on to the widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint: {
            ++m_paints[watched];
            qint64 area = 0;
            // Adds up the rectangles of the paint region; a 100×50 rectangle plus a 10×10 one
            // counts 5100 pixels.
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += qint64(r.width()) * r.height();
            m_area[watched] += area;
            break;
        }
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
            ++m_rebuilds[watched];
            break;
        default:
            break;
        }
        return false;
    }

private:
    QSet<QObject *> m_watched;
    QHash<QObject *, int> m_paints;
    QHash<QObject *, int> m_rebuilds;
    QHash<QObject *, qint64> m_area;
};

// The title of the toast showing now, or empty when there is none or the current one is on its way
// out, so a check does not read a toast that is leaving.
QString toastTitle()
{
    ToastCard *card = AppToast::current();
    return card && !card->isLeaving() ? card->title() : QString();
}

} // namespace

class TestDrawingViewer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void recognitionCommandsOpenTheirDialogs();

    void deleteWithNothingSelectedChangesNothing_data();
    void deleteWithNothingSelectedChangesNothing();
    void deleteRemovesTheSelectedBalloon_data();
    void deleteRemovesTheSelectedBalloon();
    void deleteRemovesTheMultiSelection();
    void ctrlSCyclesShapeAndRestylesSelection();
    void escapeClearsEverything();
    void arrowsNudgeTheSelectedBalloon_data();
    void arrowsNudgeTheSelectedBalloon();
    void rKeyTurnsRectangleBalloon_data();
    void rKeyTurnsRectangleBalloon();
    void renumberStartsAtTheFieldsNumber_data();
    void renumberStartsAtTheFieldsNumber();
    void navigatorLiftsTheBulkBar_data();
    void navigatorLiftsTheBulkBar();
    void fitFollowsPanelsAndTurns();
    void floatingControlsNeverCoverThePage_data();
    void floatingControlsNeverCoverThePage();
    void resizeRefitsUntilTheUserZooms();
    void everyToolBarControlIsReachableOnASmallScreen();
    void summaryCountsByInspectionRules();
    void locateFileRelinksAndReopens();
    void appBarChipAndBackButton();
    void stepsLeaveNoTrails_data();
    void stepsLeaveNoTrails();
    void dragStepRepaintsOnlyTheBalloonLayer();
    void selectionChangeLeavesMenuAndToolBarAlone();
    void tableHeightIsRememberedAcrossDrawings();

private:
    DrawingViewerScreen *open(int pageCount = 1, const QString &filePath = {});
    Balloon add(double x, double y, std::optional<QSizeF> rect = std::nullopt);
    BalloonsNotifier &balloons() const;
    ViewerNotifier &viewer() const { return m_env->app->providers()->viewerProvider(); }

    // Recreated for each case by init, so no state crosses from one case to the next.
    std::unique_ptr<ViewerTestApp> m_env;
    Project m_project;
    Drawing m_drawing;
    // Set by open and replaced when a case reopens the drawing; cleanup clears it before the
    // environment goes.
    DrawingViewerScreen *m_screen = nullptr;
};

void TestDrawingViewer::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestDrawingViewer::init()
{
    m_env = std::make_unique<ViewerTestApp>();
    QVERIFY(m_env->exposed());
    m_project = m_env->addProject();
    m_env->app->providers()->shortcutsProvider().reset();
}

void TestDrawingViewer::cleanup()
{
    m_screen = nullptr;
    m_env.reset();
}

// Each call makes a drawing with a new id, so a second open in one case starts with no balloons;
// the drawing is stored before the screen that loads it is built.
DrawingViewerScreen *TestDrawingViewer::open(int pageCount, const QString &filePath)
{
    m_drawing = Drawing {.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .projectId = m_project.id,
        .name = u"Bracket sheet"_s,
        .filePath = filePath,
        .type = DrawingType::pdf,
        .pageCount = pageCount,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    m_env->db->insertDrawing(m_drawing);
    m_screen = new DrawingViewerScreen(m_env->app->context(), m_drawing, m_project.id);
    m_env->app->navigator()->push(m_screen, Transition::none);
    // QTRY_VERIFY returns from the function it sits in on failure, so it runs inside a void
    // lambda, because open itself returns a pointer.
    [this] { QTRY_VERIFY(m_screen->hasFocus()); }();
    return m_screen;
}

BalloonsNotifier &TestDrawingViewer::balloons() const
{
    return m_env->app->providers()->balloonsProvider(m_drawing.id);
}

Balloon TestDrawingViewer::add(double x, double y, std::optional<QSizeF> rect)
{
    // x and y are the normalised page positions that the nudge checks read back as normalizedX and
    // normalizedY; a rect also sets a rectangle width and height.
    BalloonsNotifier::Placement placement {.x = x, .y = y};
    if (rect) {
        placement.rectWidth = rect->width();
        placement.rectHeight = rect->height();
    }
    return balloons().addBalloon(placement);
}

void TestDrawingViewer::deleteWithNothingSelectedChangesNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Both keys delete, so the same checks run for each.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestDrawingViewer::deleteWithNothingSelectedChangesNothing()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    open();
    add(0.2, 0.2);
    add(0.4, 0.4);
    const QList<Balloon> before = balloons().state();
    QTest::keyClick(m_screen, Qt::Key(key), modifiers);
    // Nothing selected: the state, the two stored rows and the toast all show no deletion.
    QCOMPARE(balloons().state(), before);
    QCOMPARE(m_env->db->getBalloonsForDrawing(m_drawing.id).size(), 2);
    QVERIFY(!toastTitle().endsWith(u"Deleted"_s));
}

void TestDrawingViewer::deleteRemovesTheSelectedBalloon_data()
{
    // Reuses the rows of the nothing-selected case so both run for both keys.
    deleteWithNothingSelectedChangesNothing_data();
}

void TestDrawingViewer::deleteRemovesTheSelectedBalloon()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    open();
    add(0.2, 0.2);
    const Balloon second = add(0.4, 0.4);
    viewer().selectBalloon(second);
    QTest::keyClick(m_screen, Qt::Key(key), modifiers);
    QCOMPARE(balloons().state().size(), 1);
    QVERIFY(balloons().state().first().id != second.id);
    // The deleted balloon no longer counts as selected.
    QVERIFY(!viewer().state().selectedBalloon);
    QCOMPARE(toastTitle(), u"1 Balloon Deleted"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"Removed from inspection drawing"_s);
}

void TestDrawingViewer::deleteRemovesTheMultiSelection()
{
    open();
    add(0.2, 0.2);
    add(0.4, 0.4);
    add(0.6, 0.6);
    auto *bar = m_screen->findChild<BulkActionBar *>(u"bulkActionBar"_s);
    // Ctrl+A selects all three balloons and shows the bulk action bar.
    QTest::keyClick(m_screen, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_screen->session().multiSelection().size(), 3);
    QCOMPARE(toastTitle(), u"3 Balloons Selected"_s);
    QVERIFY(bar->isVisible());

    QTest::keyClick(m_screen, Qt::Key_Delete);
    QVERIFY(balloons().state().isEmpty());
    QVERIFY(m_screen->session().multiSelection().isEmpty());
    QVERIFY(!bar->isVisible());
    QCOMPARE(toastTitle(), u"3 Balloons Deleted"_s);
    // One action, one undo.
    QTest::keyClick(m_screen, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(balloons().state().size(), 3);
}

void TestDrawingViewer::ctrlSCyclesShapeAndRestylesSelection()
{
    open();
    // Starts from circle so the order of the cycle is known.
    viewer().setShape(BalloonShape::circle);
    const Balloon balloon = add(0.3, 0.3);
    QCOMPARE(balloon.shape, BalloonShape::circle);
    viewer().selectBalloon(balloon);

    QTest::keyClick(m_screen, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(viewer().state().selectedShape, BalloonShape::square);
    QCOMPARE(balloons().state().first().shape, BalloonShape::square);
    QCOMPARE(toastTitle(), u"Shape: Square"_s);

    // Square, triangle, hexagon, circle: four presses bring the shape back to where it started.
    for (const BalloonShape expected :
        {BalloonShape::triangle, BalloonShape::hexagon, BalloonShape::circle}) {
        QTest::keyClick(m_screen, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(balloons().state().first().shape, expected);
    }
    QCOMPARE(toastTitle(), u"Shape: Circle"_s);
}

void TestDrawingViewer::escapeClearsEverything()
{
    open();
    add(0.2, 0.2);
    const Balloon balloon = add(0.4, 0.4);
    // Sets up each state Escape should clear: the scan tool, continuous scan, a multi-selection
    // and a single selection.
    viewer().setTool(ToolMode::scanRegion);
    m_screen->session().setContinuousScan(true);
    QTest::keyClick(m_screen, Qt::Key_A, Qt::ControlModifier);
    viewer().selectBalloon(balloon);
    auto *chip = m_screen->findChild<QWidget *>(u"continuousScanChip"_s);
    QVERIFY(chip->isVisible());

    QTest::keyClick(m_screen, Qt::Key_Escape);
    QVERIFY(!m_screen->session().isContinuousScan());
    QVERIFY(!chip->isVisible());
    QVERIFY(m_screen->session().multiSelection().isEmpty());
    QVERIFY(!m_screen->findChild<BulkActionBar *>(u"bulkActionBar"_s)->isVisible());
    QCOMPARE(viewer().state().activeTool, ToolMode::select);
    QVERIFY(!viewer().state().selectedBalloon);
    // Escape clears state only; both balloons remain.
    QCOMPARE(balloons().state().size(), 2);
}

void TestDrawingViewer::arrowsNudgeTheSelectedBalloon_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    // One step is a pixel of the 1200×900 canvas and five with Shift, expressed in normalised
    // units: 5/1200 is about 0.00417 across.
    QTest::newRow("Shift+Right") << int(Qt::Key_Right) << shift << QPointF(0.5, 0.5)
                                 << QPointF(0.5 + 5.0 / 1200, 0.5);
    QTest::newRow("Right") << int(Qt::Key_Right) << none << QPointF(0.5, 0.5)
                           << QPointF(0.5 + 1.0 / 1200, 0.5);
    // 0.999 plus 0.00417 would pass 1, so the result is clamped to 1.0.
    QTest::newRow("Shift+Right at the edge")
        << int(Qt::Key_Right) << shift << QPointF(0.999, 0.5) << QPointF(1.0, 0.5);
    // At 0 a left step stays at 0.
    QTest::newRow("Left at the edge")
        << int(Qt::Key_Left) << none << QPointF(0.0, 0.5) << QPointF(0.0, 0.5);
    // Up lowers y: 5/900 is about 0.00556.
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << QPointF(0.5, 0.5)
                              << QPointF(0.5, 0.5 - 5.0 / 900);
    QTest::newRow("Down") << int(Qt::Key_Down) << none << QPointF(0.5, 0.5)
                          << QPointF(0.5, 0.5 + 1.0 / 900);
}

void TestDrawingViewer::arrowsNudgeTheSelectedBalloon()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    open();
    const Balloon balloon = add(from.x(), from.y());
    viewer().selectBalloon(balloon);
    QTest::keyClick(m_screen, Qt::Key(key), modifiers);
    const Balloon moved = balloons().state().first();
    QCOMPARE(moved.normalizedX, to.x());
    QCOMPARE(moved.normalizedY, to.y());
    // Stored, and undoable as one step.
    QCOMPARE(m_env->db->getBalloonsForDrawing(m_drawing.id).first().normalizedX, to.x());
    QVERIFY(balloons().canUndo());
}

void TestDrawingViewer::rKeyTurnsRectangleBalloon_data()
{
    QTest::addColumn<bool>("rebindScan");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<std::optional<double>>("rotation");
    QTest::addColumn<ToolMode>("tool");
    // Shift+R turns the rectangle by 15 degrees the other way, stored as 345, and leaves the tool
    // alone.
    QTest::newRow("Shift+R") << false << Qt::KeyboardModifiers(Qt::ShiftModifier)
                             << std::optional<double>(345.0) << ToolMode::select;
    // Plain R is the scan tool's default key, so it switches tool and leaves the rotation unset.
    QTest::newRow("R picks the scan tool")
        << false << Qt::KeyboardModifiers() << std::optional<double>() << ToolMode::scanRegion;
    // Once the scan tool is moved to Q, plain R turns the rectangle by 15 degrees.
    QTest::newRow("R after rebinding the scan tool")
        << true << Qt::KeyboardModifiers() << std::optional<double>(15.0) << ToolMode::select;
}

void TestDrawingViewer::rKeyTurnsRectangleBalloon()
{
    QFETCH(bool, rebindScan);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(std::optional<double>, rotation);
    QFETCH(ToolMode, tool);
    open();
    if (rebindScan) {
        ShortcutsNotifier &shortcuts = m_env->app->providers()->shortcutsProvider();
        // Rebinds the scan tool to Q, freeing R.
        shortcuts.update(KeyboardShortcuts::toolScanAction(),
            shortcuts.state().scanTool().copyWith(false, Qt::Key_Q, false));
    }
    viewer().setTool(ToolMode::select);
    const Balloon balloon = add(0.3, 0.3, QSizeF(0.1, 0.05));
    viewer().selectBalloon(balloon);
    QTest::keyClick(m_screen, Qt::Key_R, modifiers);
    QCOMPARE(balloons().state().first().rotation, rotation);
    QCOMPARE(viewer().state().activeTool, tool);
}

void TestDrawingViewer::renumberStartsAtTheFieldsNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start");
    // An empty field and zero both start numbering at 1.
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("number") << u"7"_s << 7;
    QTest::newRow("zero") << u"0"_s << 1;
}

void TestDrawingViewer::renumberStartsAtTheFieldsNumber()
{
    QFETCH(QString, typed);
    QFETCH(int, start);
    open();
    const Balloon lower = add(0.2, 0.8);
    // Its y of 0.1 is above the other balloon's 0.8, so it gets the start number and the other the
    // next one.
    const Balloon upper = add(0.6, 0.1);
    // Ctrl+P opens the renumber dialog.
    QTest::keyClick(m_screen, Qt::Key_P, Qt::ControlModifier);
    RenumberDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = m_screen->findChild<RenumberDialog *>()) && dialog->isVisible());
    QLineEdit *field = dialog->startField();
    // The field opens at 1.
    QCOMPARE(field->text(), u"1"_s);
    QTRY_VERIFY(field->hasFocus());
    // Clears the field before typing, so an empty row leaves it empty.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"renumberButton"_s), Qt::LeftButton);

    QTRY_COMPARE(toastTitle(), u"Balloons Renumbered"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"Sequential ordering from #%1"_s.arg(start));
    for (const Balloon &balloon : balloons().state())
        QCOMPARE(balloon.number, balloon.id == upper.id ? start : start + 1);
    Q_UNUSED(lower);
}

void TestDrawingViewer::navigatorLiftsTheBulkBar_data()
{
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<bool>("navigatorShown");
    QTest::addColumn<int>("barBottom");
    // With one page there is no navigator and the bar sits 16 pixels above the area's bottom; the
    // navigator lifts it to 56.
    QTest::newRow("one page") << 1 << false << 16;
    QTest::newRow("two pages") << 2 << true << 56;
}

void TestDrawingViewer::navigatorLiftsTheBulkBar()
{
    QFETCH(int, pageCount);
    QFETCH(bool, navigatorShown);
    QFETCH(int, barBottom);
    open(pageCount);
    auto *navigator = m_screen->findChild<PageNavigator *>(u"pageNavigator"_s);
    QCOMPARE(navigator->isVisible(), navigatorShown);
    if (navigatorShown)
        QCOMPARE(navigator->text(), u"Page 1 / %1"_s.arg(pageCount));
    add(0.3, 0.3);
    add(0.5, 0.5);
    QTest::keyClick(m_screen, Qt::Key_A, Qt::ControlModifier);
    auto *bar = m_screen->findChild<BulkActionBar *>(u"bulkActionBar"_s);
    QVERIFY(bar->isVisible());
    const QWidget *area = bar->parentWidget();
    // bottom() is the last row inside the bar, so the gap below it is the height minus bottom
    // minus one.
    QCOMPARE(area->height() - bar->geometry().bottom() - 1, barBottom);
    // Centred across the area to within a pixel.
    QVERIFY(qAbs(bar->geometry().center().x() - area->width() / 2) <= 1);
}

void TestDrawingViewer::fitFollowsPanelsAndTurns()
{
    open();
    // Recomputes the expected fit from the screen's current panel sizes and turns, so each check
    // follows whichever panels are shown at that moment.
    const auto expected = [this](bool right, bool bottom) {
        const QSizeF area = CanvasInteractionController::availableArea(QSizeF(m_screen->size()),
            right ? std::optional<double>(m_screen->sidePanelWidth()) : std::nullopt,
            bottom ? m_screen->bottomPanelHeight() : 0.0);
        return *CanvasInteractionController::fitMatrix(area, m_screen->quarterTurns());
    };
    TransformationController &view = m_screen->transformation();
    // Retried because the view settles on its fit only after events are processed.
    QTRY_COMPARE(view.value(), expected(true, true));

    QTest::mouseClick(m_screen->findChild<QWidget *>(u"togglePanelButton"_s), Qt::LeftButton);
    QVERIFY(!m_screen->isRightPanelShown());
    QTRY_COMPARE(view.value(), expected(false, true));
    // The available width is now the window less the tool bar alone.
    QCOMPARE(CanvasInteractionController::availableArea(QSizeF(m_screen->size()), std::nullopt, 0)
                 .width(),
        m_screen->width() - 52.0);

    // Closing the table shows a button that brings it back.
    QTest::mouseClick(m_screen->findChild<QWidget *>(u"closeBottomPanel"_s), Qt::LeftButton);
    QTRY_COMPARE(view.value(), expected(false, false));
    auto *showTable = m_screen->findChild<QWidget *>(u"showTableButton"_s);
    QVERIFY(showTable->isVisible());
    QTest::mouseClick(showTable, Qt::LeftButton);
    QTRY_COMPARE(view.value(), expected(false, true));

    // Kept so that turning back can be checked to restore exactly the unturned fit.
    const QTransform straight = view.value();
    QTest::mouseClick(m_screen->findChild<QWidget *>(u"rotateCwButton"_s), Qt::LeftButton);
    QCOMPARE(m_screen->quarterTurns(), 1);
    QTRY_COMPARE(view.value(), expected(false, true));
    QTest::mouseClick(m_screen->findChild<QWidget *>(u"rotateCcwButton"_s), Qt::LeftButton);
    QCOMPARE(m_screen->quarterTurns(), 0);
    QTRY_COMPARE(view.value(), straight);
}

void TestDrawingViewer::floatingControlsNeverCoverThePage_data()
{
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<bool>("bulkBar");
    // The navigator alone, both controls, and the bar alone on a single page.
    QTest::newRow("navigator") << 3 << false;
    QTest::newRow("navigator and bulk bar") << 3 << true;
    QTest::newRow("bulk bar") << 1 << true;
}

void TestDrawingViewer::floatingControlsNeverCoverThePage()
{
    QFETCH(int, pageCount);
    QFETCH(bool, bulkBar);
    open(pageCount);
    // Balloons near the bottom edge, which Ctrl+A later selects to show the bar.
    add(0.5, 0.97);
    add(0.2, 0.99);
    auto *navigator = m_screen->findChild<PageNavigator *>(u"pageNavigator"_s);
    auto *bar = m_screen->findChild<BulkActionBar *>(u"bulkActionBar"_s);
    if (bulkBar)
        QTest::keyClick(m_screen, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(bar->isVisible(), bulkBar);
    // The bottom of the 1200×900 canvas in view coordinates.
    const auto canvasBottom = [this] {
        return m_screen->transformation().canvasToView().mapRect(QRectF(0, 0, 1200, 900)).bottom();
    };
    // INT_MAX when the navigator is hidden, so only the bar limits the page.
    int top = navigator->isVisible() ? navigator->geometry().top() : INT_MAX;
    if (bulkBar)
        top = std::min(top, bar->geometry().top());
    QTRY_VERIFY(canvasBottom() <= top);
    // The bar leaving gives the room back.
    if (bulkBar) {
        const double covered = canvasBottom();
        QTest::keyClick(m_screen, Qt::Key_Escape);
        QTRY_VERIFY(canvasBottom() > covered);
    }
}

void TestDrawingViewer::resizeRefitsUntilTheUserZooms()
{
    open();
    TransformationController &view = m_screen->transformation();
    // The fit for the current size with both panels shown.
    const auto fitted = [this] {
        const QSizeF area = CanvasInteractionController::availableArea(QSizeF(m_screen->size()),
            std::optional<double>(m_screen->sidePanelWidth()), m_screen->bottomPanelHeight());
        return *CanvasInteractionController::fitMatrix(area, m_screen->quarterTurns());
    };
    QTRY_COMPARE(view.value(), fitted());
    m_env->app->resize(1200, 800);
    QTRY_COMPARE(view.value(), fitted());

    QTest::mouseClick(m_screen->findChild<QWidget *>(u"zoomInButton"_s), Qt::LeftButton);
    // Waits for the zoom to finish, or the value kept would be a frame in the middle of the
    // animation.
    QTRY_VERIFY(!m_screen->canvasController().isAnimating());
    const QTransform zoomed = view.value();
    m_env->app->resize(1400, 900);
    // Waits until the resize reaches the screen, then lets pending events run so any refit would
    // already show.
    QTRY_COMPARE(m_screen->width(), 1400);
    QCoreApplication::processEvents();
    QCOMPARE(view.value(), zoomed);
    // A fit asked for by hand makes resizes refit again.
    QTest::mouseClick(m_screen->findChild<QWidget *>(u"fitButton"_s), Qt::LeftButton);
    QTRY_COMPARE(view.value(), fitted());
    m_env->app->resize(1300, 850);
    QTRY_COMPARE(view.value(), fitted());
}

void TestDrawingViewer::everyToolBarControlIsReachableOnASmallScreen()
{
    // Resized before the screen opens, so the toolbar is laid out at the small height from the
    // start.
    m_env->app->resize(1366, 768);
    open();
    auto *toolbar = m_screen->findChild<QWidget *>(u"drawingToolbar"_s);
    auto *scroll = toolbar->findChild<QScrollArea *>(u"toolbarScroll"_s);
    auto *down = toolbar->findChild<QAbstractButton *>(u"toolbarScrollDown"_s);
    auto *up = toolbar->findChild<QAbstractButton *>(u"toolbarScrollUp"_s);
    // Down appears once the controls do not fit; up is disabled at the top.
    QTRY_VERIFY(down->isVisible());
    QVERIFY(!up->isEnabled());
    // True when the whole control lies inside the scroll area's viewport.
    const auto inView = [scroll](const char *name) {
        const QWidget *control = scroll->findChild<QWidget *>(QString::fromLatin1(name));
        const QRect place(control->mapTo(scroll->viewport(), QPoint()), control->size());
        return scroll->viewport()->rect().contains(place);
    };
    QVERIFY(inView("selectTool"));
    QVERIFY(!inView("colorButton"));
    // Clicks down until it disables at the end, at most 20 times, so the loop is bounded.
    for (int i = 0; i < 20 && down->isEnabled(); ++i)
        QTest::mouseClick(down, Qt::LeftButton);
    QVERIFY(!down->isEnabled());
    for (const char *name : {"undoButton", "redoButton", "colorButton"})
        QVERIFY2(inView(name), name);
    QVERIFY(up->isEnabled());
    // A tall window needs no arrows.
    m_env->app->resize(1400, 1200);
    QTRY_VERIFY(!down->isVisible());
}

void TestDrawingViewer::summaryCountsByInspectionRules()
{
    open();
    const Balloon critical = add(0.1, 0.1);
    const Balloon major = add(0.2, 0.2);
    add(0.3, 0.3);
    // Edits the stored inspection record of a balloon: the first becomes critical and passed, the
    // second major, the third stays as added.
    InspectionData record = *critical.inspectionData;
    record.criticality = Criticality::critical;
    record.status = InspectionStatus::pass;
    balloons().updateInspection(record);
    record = *major.inspectionData;
    record.criticality = Criticality::major;
    balloons().updateInspection(record);
    auto *summary = m_screen->findChild<ViewerSummary *>();
    // The four counts ViewerSummary reports for three balloons with that mix of criticality and
    // status.
    QCOMPARE(summary->counts(), (std::array<int, 4> {3, 1, 1, 1}));
    QTest::keyClick(m_screen, Qt::Key_D, Qt::ControlModifier); // nothing selected: no change
    QCOMPARE(summary->counts(), (std::array<int, 4> {3, 1, 1, 1}));
}

void TestDrawingViewer::locateFileRelinksAndReopens()
{
    const QString moved = m_env->dir.filePath(u"moved.pdf"_s);
    // The file the picker will hand back, written before the drawing opens at a path that does not
    // exist.
    QVERIFY(fixtures::writeFile(moved, fixtures::pdfWithPages(1)));
    open(1, m_env->dir.filePath(u"gone.pdf"_s));
    const Balloon balloon = add(0.4, 0.4);
    auto *canvas = qobject_cast<DrawingCanvas *>(m_screen->page());
    QVERIFY(canvas);
    QTRY_COMPARE(canvas->errorText(), DrawingCanvas::missingMarker());
    // Once the file is known to be missing, the screen no longer reports rendering.
    QVERIFY(!m_screen->isRendering());
    int asked = 0;
    // Stands in for the file dialog: counts its calls and answers with the moved file for PDF
    // drawings.
    m_screen->setRelinkPicker([&](const Drawing &drawing) {
        ++asked;
        return drawing.type == DrawingType::pdf ? moved : QString();
    });
    // The overlay lies over the page; the click on the button reaches the page beneath it.
    const QPointF button
        = canvas->canvasToWidget().map(DrawingCanvas::locateFileButtonRect().center());
    auto *overlay = m_screen->findChild<QWidget *>(u"balloonOverlay"_s);
    QVERIFY(overlay);
    // Converted from the page to the overlay through global coordinates, so the click lands on the
    // button's place.
    QTest::mouseClick(
        overlay, Qt::LeftButton, {}, overlay->mapFromGlobal(canvas->mapToGlobal(button.toPoint())));

    // Relinking replaces the screen with a new one for the same drawing.
    QTRY_VERIFY(m_env->app->navigator()->top() != m_screen);
    QCOMPARE(asked, 1);
    auto *reopened = qobject_cast<DrawingViewerScreen *>(m_env->app->navigator()->top());
    QVERIFY(reopened);
    QCOMPARE(reopened->drawing().filePath, moved);
    QCOMPARE(reopened->drawing().id, m_drawing.id);
    // The stored drawing now points at the moved file.
    QCOMPARE(m_env->db->getDrawingsForProject(m_project.id).first().filePath, moved);
    // The project's list follows, so going back and opening again finds the file.
    QCOMPARE(
        m_env->app->providers()->drawingsProvider(m_project.id).state().first().filePath, moved);
    // The balloons carry over, since the drawing keeps its id.
    QCOMPARE(balloons().state().first().id, balloon.id);
    // Later lookups and cleanup use the screen now shown.
    m_screen = reopened;
}

void TestDrawingViewer::recognitionCommandsOpenTheirDialogs()
{
    // A real PDF, so the screen opens with a page.
    const QString path = m_env->dir.filePath(u"sheet.pdf"_s);
    QVERIFY(fixtures::writeFile(path, fixtures::pdfWithPages(1)));
    DrawingViewerScreen *screen = open(1, path);
    // trigger reports whether an action by that id was found and run.
    QVERIFY(screen->actions().trigger(u"api_keys"_s));
    ApiKeyDialog *key = nullptr;
    QTRY_VERIFY((key = screen->findChild<ApiKeyDialog *>()) && key->isVisible());
    key->reject();
    QVERIFY(screen->actions().trigger(u"full_page_scan"_s));
    FullPageScanDialog *start = nullptr;
    QTRY_VERIFY((start = screen->findChild<FullPageScanDialog *>()) && start->isVisible());
    // Opening the full-page scan dialog leaves the select tool active.
    QCOMPARE(screen->session().tool(), ToolMode::select);
    start->reject();
    // The command opened a dialog instead of a "Coming soon" toast.
    QVERIFY(toastTitle() != u"Coming soon"_s);
}

void TestDrawingViewer::stepsLeaveNoTrails_data()
{
    QTest::addColumn<QSizeF>("region"); // empty: a plain balloon
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("leaderLines");
    QTest::addColumn<bool>("neighbourMarked");
    QTest::newRow("plain circle") << QSizeF() << int(BalloonShape::circle) << true << false;
    QTest::newRow("triangle over a marked neighbour")
        << QSizeF() << int(BalloonShape::triangle) << true << true;
    QTest::newRow("region with its bubble")
        << QSizeF(90, 40) << int(BalloonShape::circle) << true << false;
    QTest::newRow("region without leader lines")
        << QSizeF(90, 40) << int(BalloonShape::hexagon) << false << true;
}

// Each step repaints only around the moved balloon; what the window shows afterwards must be
// what a full repaint draws: no trail of the old place, no cut-off glow, leader or region.
void TestDrawingViewer::stepsLeaveNoTrails()
{
    QFETCH(QSizeF, region);
    QFETCH(int, shape);
    QFETCH(bool, leaderLines);
    QFETCH(bool, neighbourMarked);
    open();
    // An empty region gives a plain balloon; a size gives a region balloon.
    const Balloon moving = add(0.46, 0.5, region.isEmpty() ? std::nullopt : std::optional(region));
    balloons().updateBalloon(moving.copyWith({.shape = BalloonShape(shape)}));
    // Placed close to the moving balloon's path, so the steps pass across it.
    const Balloon neighbour = add(0.5, 0.52);
    if (!leaderLines)
        viewer().toggleLeaderLines();
    if (neighbourMarked)
        m_screen->session().setMultiSelection({neighbour.id});
    // The first balloon in the state is the moving one.
    viewer().selectBalloon(balloons().state().first());
    QCoreApplication::processEvents();

    // Lets pending paints finish, then grabs the window as it shows on screen.
    const auto shown = [this] {
        QCoreApplication::processEvents();
        return m_env->app->windowHandle()->screen()->grabWindow(m_env->app->winId()).toImage();
    };
    // Twelve Shift steps, four down and eight right: x moves by 8 × 5/1200, about 0.033, and y by
    // 4 × 5/900, about 0.022, crossing the neighbour at 0.5,0.52.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(m_screen, i % 3 ? Qt::Key_Right : Qt::Key_Down, Qt::ShiftModifier);
        QCoreApplication::processEvents();
    }
    QVERIFY(balloons().state().first().normalizedX > 0.46);
    const QImage afterSteps = shown();
    // A full repaint, whose result the window after the steps must match pixel for pixel.
    m_env->app->repaint();
    QCOMPARE(afterSteps, shown());
}

void TestDrawingViewer::appBarChipAndBackButton()
{
    // A screen beneath the viewer, so Back has somewhere to return to.
    auto *projectScreen = new QWidget;
    m_env->app->navigator()->push(projectScreen, Transition::none);
    open();
    ViewerSession &session = m_screen->session();
    session.setTool(ToolMode::scanRegion);
    session.setContinuousScan(true);
    auto *chip = m_screen->findChild<QPushButton *>(u"continuousScanChip"_s);
    QVERIFY(chip->isVisible());
    // Clicking the chip ends continuous scan and goes back to the select tool.
    chip->click();
    QVERIFY(!session.isContinuousScan());
    QCOMPARE(session.tool(), ToolMode::select);
    QVERIFY(!chip->isVisible());

    // Goes null when the screen is deleted, which the last check waits for.
    QPointer<DrawingViewerScreen> screen = m_screen;
    QToolButton *back = nullptr;
    // Finds the Back button by its tooltip; the last match wins.
    for (QToolButton *b : m_screen->appBar()->findChildren<QToolButton *>())
        back = b->toolTip() == u"Back"_s ? b : back;
    QVERIFY(back && back->isVisible());
    back->click();
    QCOMPARE(m_env->app->navigator()->top(), projectScreen);
    // Cleared before the wait, so the member does not point at a screen about to be deleted.
    m_screen = nullptr;
    QTRY_VERIFY(!screen);
}

void TestDrawingViewer::dragStepRepaintsOnlyTheBalloonLayer()
{
    open();
    add(0.5, 0.5);
    BalloonOverlay *overlay = m_screen->overlay();
    QCoreApplication::processEvents(); // the first fit and frame
    // The canvas centre, where the balloon sits, in overlay coordinates.
    const QPoint at
        = overlay->canvasToWidget()
              .map(QPointF(0.5 * CanvasGeometry::canvasWidth, 0.5 * CanvasGeometry::canvasHeight))
              .toPoint();
    // The press and two moves start the drag before anything is measured.
    QTest::mousePress(overlay, Qt::LeftButton, {}, at);
    QTest::mouseMove(overlay, at + QPoint(6, 4));
    QTest::mouseMove(overlay, at + QPoint(12, 8));
    // The layer repaints whole once the first fit has settled; the measured step comes after.
    QTRY_VERIFY(!overlay->isViewSettling());
    QCoreApplication::processEvents();

    RedrawCounter counter;
    // Widgets a drag step should neither repaint nor rebuild.
    QWidget *const untouched[] = {m_screen->toolbar(), m_screen->appBar(), m_screen->rightPanel()};
    for (QWidget *w : untouched)
        counter.watch(w);
    counter.watch(overlay);
    counter.watch(m_screen->page());
    counter.watch(m_screen->overflowMenu());
    // Counts start only now, after the filters are installed and earlier events are done.
    counter.reset();
    // The one step that is measured.
    QTest::mouseMove(overlay, at + QPoint(18, 12));
    QCoreApplication::processEvents();

    QVERIFY(counter.paints(overlay) > 0);
    for (QWidget *w : untouched) {
        QVERIFY2(counter.paints(w) == 0 && counter.rebuilds(w) == 0, w->metaObject()->className());
    }
    QCOMPARE(counter.rebuilds(m_screen->overflowMenu()), 0);
    // The page lies under the balloon layer and repaints wherever that layer does: only around
    // the moved balloon, never the whole canvas.
    const qint64 canvasArea = qint64(overlay->width()) * overlay->height();
    QVERIFY(counter.paintedArea(overlay) < canvasArea / 20);
    QVERIFY(counter.paintedArea(m_screen->page()) < canvasArea / 20);

    // Releasing ends the drag; the balloon has moved right.
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, at + QPoint(18, 12));
    QVERIFY(balloons().state().first().normalizedX > 0.5);
}

void TestDrawingViewer::selectionChangeLeavesMenuAndToolBarAlone()
{
    open();
    const Balloon first = add(0.3, 0.3);
    const Balloon second = add(0.6, 0.6);
    QCoreApplication::processEvents();

    RedrawCounter counter;
    // Widgets a selection change should neither repaint nor rebuild.
    QWidget *const untouched[]
        = {m_screen->toolbar(), m_screen->appBar(), m_screen->overflowMenu()};
    for (QWidget *w : untouched)
        counter.watch(w);
    counter.watch(m_screen->overlay());
    // Only what the selection changes below is counted.
    counter.reset();
    // One balloon selected, then another, then both at once (the bulk bar shows).
    m_screen->session().selectBalloon(first);
    QCoreApplication::processEvents();
    m_screen->session().selectBalloon(second);
    QCoreApplication::processEvents();
    m_screen->session().setMultiSelection({first.id, second.id});
    QCoreApplication::processEvents();
    QVERIFY(m_screen->findChild<BulkActionBar *>(u"bulkActionBar"_s)->isVisible());

    // The balloon layer did repaint for the selection.
    QVERIFY(counter.paints(m_screen->overlay()) > 0);
    for (QWidget *w : untouched) {
        QVERIFY2(counter.paints(w) == 0 && counter.rebuilds(w) == 0, w->metaObject()->className());
    }
}

void TestDrawingViewer::tableHeightIsRememberedAcrossDrawings()
{
    open();
    // The handle above the table, which the test drives through its signals.
    PanelResizeHandle *handle = m_screen->findChild<PanelResizeHandle *>(u"bottomPanelHandle"_s);
    QVERIFY(handle);
    const int before = m_screen->bottomPanelHeight();
    // Pulled up by 80 pixels, then the next drawing opens with the same height.
    Q_EMIT handle->dragged(-80.0);
    Q_EMIT handle->dragFinished();
    QCOMPARE(m_screen->bottomPanelHeight(), before + 80);
    // Closes this drawing, then opens a new one, which must start at the saved height.
    m_env->app->navigator()->pop();
    open();
    QCOMPARE(m_screen->bottomPanelHeight(), before + 80);
    // The preference outlives the case, so it is removed to leave later runs at the default
    // height.
    Preferences::instance().remove(ViewerPanelDock::bottomPanelHeightKey());
}

QTEST_MAIN(TestDrawingViewer)
#include "tst_drawing_viewer.moc"
