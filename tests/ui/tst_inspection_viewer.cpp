/*
 * Runs the inspection table and the balloon properties panel inside the full viewer screen, with a
 * ViewerTestApp providing the database and the application. Before each test, init adds a project
 * and a one-page drawing with two balloons, then pushes a DrawingViewerScreen without a transition
 * and waits for it to be exposed. table() and panel() look the widgets up under the screen on
 * every call, and balloons() reaches the drawing's notifier through the app's providers. Several
 * tests send keys to the application window rather than to a widget, so the viewer's shortcuts see
 * them first, as with real typing.
 */
#include "common/clock.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_session.h"
#include "screens/drawing_viewer_screen.h"
#include "viewer_test_app.h"
#include "widgets/app_toast.h"
#include "widgets/inspection/balloon_properties_panel.h"
#include "widgets/inspection/inspection_table.h"
#include "widgets/inspection/inspection_table_model.h"
#include "widgets/inspection/inspection_table_view.h"
#include "widgets/viewer/viewer_bottom_panel.h"

#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;
using Model = InspectionTableModel;

// The inspection table and the properties panel in the real viewer: the table in the bottom
// panel, the panel in the "Properties" tab, both following the session's selection.
class TestInspectionViewer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowTapSelectsAndThePanelFollows();
    void panelEditsReachTheTable();
    void panelDeleteReportsAndClearsTheSelection();
    void typingInACellBeatsTheToolKeys();
    void undoInTheTableAndThePanelTakesTheLastEdit();

private:
    BalloonsNotifier &balloons() const
    {
        // Reaches the same notifier the screen uses, so changes made here show up in the table and
        // the panel.
        return m_env->app->providers()->balloonsProvider(m_drawing.id);
    }
    // findChild returns the first match, so this expects exactly one table under the screen.
    InspectionTable *table() const { return m_screen->findChild<InspectionTable *>(); }
    BalloonPropertiesPanel *panel() const
    {
        return m_screen->findChild<BalloonPropertiesPanel *>();
    }

    std::unique_ptr<ViewerTestApp> m_env;
    Drawing m_drawing;
    DrawingViewerScreen *m_screen = nullptr;
};

void TestInspectionViewer::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestInspectionViewer::init()
{
    m_env = std::make_unique<ViewerTestApp>();
    // If the environment's window is not exposed, the test stops before any widget is built.
    QVERIFY(m_env->exposed());
    const Project project = m_env->addProject(u"p1"_s);
    m_drawing = Drawing {.id = u"d1"_s,
        .projectId = project.id,
        .name = u"Bracket sheet"_s,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    // The drawing is stored first, and its balloons are added afterwards.
    m_env->db->insertDrawing(m_drawing);
    balloons().addBalloon({.x = 0.2, .y = 0.3});
    balloons().addBalloon({.x = 0.6, .y = 0.5});
    // The screen is built after the balloons, so its table starts with two rows.
    m_screen = new DrawingViewerScreen(m_env->app->context(), m_drawing, project.id);
    m_env->app->navigator()->push(m_screen, Transition::none);
    QVERIFY(QTest::qWaitForWindowExposed(m_screen));
    QVERIFY(table());
    QVERIFY(panel());
}

void TestInspectionViewer::cleanup()
{
    // Only the pointer is dropped here. Tearing down the environment removes the screen along with
    // the app.
    m_screen = nullptr;
    m_env.reset();
}

void TestInspectionViewer::rowTapSelectsAndThePanelFollows()
{
    QVERIFY(table()->isVisible());
    QCOMPARE(table()->model()->rowCount(), 2);
    // With nothing selected, the panel holds no balloon.
    QVERIFY(!panel()->balloon());
    InspectionTableView *view = table()->view();
    const QRect cell = view->visualRect(table()->model()->index(1, Model::colZone));
    // Clicking the Zone cell of row 1 selects that balloon in the session. The panel follows it
    // and becomes visible.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    const Balloon second = balloons().state().at(1);
    QCOMPARE(m_screen->session().selectedBalloon()->id, second.id);
    QVERIFY(panel()->balloon());
    QCOMPARE(panel()->balloon()->id, second.id);
    QVERIFY(panel()->isVisible());
}

void TestInspectionViewer::panelEditsReachTheTable()
{
    const Balloon first = balloons().state().first();
    m_screen->session().selectBalloon(first);
    QLineEdit *nominal = panel()->field(BalloonPropertiesPanel::Field::nominal);
    // Each keystroke in the panel is saved, so the table row shows "12.5" without any explicit
    // commit.
    QTest::keyClicks(nominal, u"12.5"_s);
    QCOMPARE(Model::cellText(table()->model()->balloonAt(0), Model::colNominal), u"12.5"_s);
    // A result typed into the table for the balloon the panel shows is kept by the panel's
    // next silent save, which writes only the panel's own fields.
    QVERIFY(table()->model()->commitText(0, Model::colS1, u"12.51"_s));
    // Typing "0" saves "12.50" from the panel, and the S1 value committed from the table survives
    // that save.
    QTest::keyClicks(nominal, u"0"_s);
    const InspectionData stored
        = *m_env->db->getBalloonsForDrawing(m_drawing.id).first().inspectionData;
    QCOMPARE(stored.nominalValue, std::optional(u"12.50"_s));
    QCOMPARE(stored.supplier1, std::optional(u"12.51"_s));
}

void TestInspectionViewer::panelDeleteReportsAndClearsTheSelection()
{
    m_screen->session().selectBalloon(balloons().state().at(1));
    // The test stops if the panel has no delete button.
    auto *bin = panel()->findChild<QToolButton *>(u"deleteBalloonButton"_s);
    QVERIFY(bin);
    QTest::mouseClick(bin, Qt::LeftButton);
    QCOMPARE(balloons().state().size(), 1);
    QVERIFY(!m_screen->session().selectedBalloon());
    QCOMPARE(AppToast::current()->title(), u"1 Balloon Deleted"_s);
    QCOMPARE(table()->model()->rowCount(), 1);
    // The toast takes the delete back, as one step.
    QCOMPARE(AppToast::current()->actionLabel(), u"Undo"_s);
    // Running the toast's action restores the balloon in the notifier, in the database and in the
    // table.
    AppToast::current()->triggerAction();
    QCOMPARE(balloons().state().size(), 2);
    QCOMPARE(m_env->db->getBalloonsForDrawing(m_drawing.id).size(), 2);
    QCOMPARE(table()->model()->rowCount(), 2);
}

void TestInspectionViewer::typingInACellBeatsTheToolKeys()
{
    // Through the window, as a real key press travels: shortcuts are tried first.
    InspectionTableView *view = table()->view();
    view->setFocus();
    view->setCurrentIndex(table()->model()->index(0, Model::colInspector));
    QTRY_VERIFY(view->hasFocus());
    QWindow *window = m_env->app->windowHandle();
    const ToolMode before = m_screen->session().tool();
    // These letters would otherwise pick viewer tools. With a cell current they open the editor
    // instead, and the tool stays as it was.
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_R})
        QTest::keyClick(window, key);
    QVERIFY(view->isEditing());
    // Escape cancels the cell, not the viewer's selection.
    m_screen->session().selectBalloon(balloons().state().at(1));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!view->isEditing());
    QCOMPARE(m_screen->session().tool(), before);
    QVERIFY(m_screen->session().selectedBalloon());
    // Escape discarded the typed "abr", so nothing was stored.
    QCOMPARE(Model::cellText(balloons().state().first(), Model::colInspector), QString());

    QTest::keyClick(window, Qt::Key_T);
    // Return commits "t", lower case because no Shift was sent. The check polls because the commit
    // may arrive through the event loop.
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(Model::cellText(balloons().state().first(), Model::colInspector), u"t"_s);
    QCOMPARE(m_screen->session().tool(), before);

    // Delete on a cell clears it and leaves the balloons alone.
    view->setCurrentIndex(table()->model()->index(0, Model::colInspector));
    // Delete on the cell clears the Inspector value, and both balloons remain.
    QTest::keyClick(window, Qt::Key_Delete);
    QCOMPARE(balloons().state().size(), 2);
    QCOMPARE(Model::cellText(balloons().state().first(), Model::colInspector), QString());
}

void TestInspectionViewer::undoInTheTableAndThePanelTakesTheLastEdit()
{
    // Reads the balloons back from the database on every call, so each check sees what is stored
    // right then.
    const auto stored = [this] { return m_env->db->getBalloonsForDrawing(m_drawing.id); };
    InspectionTableView *view = table()->view();
    view->setFocus();
    view->setCurrentIndex(table()->model()->index(0, Model::colS1));
    QTRY_VERIFY(view->hasFocus());
    QWindow *window = m_env->app->windowHandle();
    for (const char c : QByteArrayView("10.02"))
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(Model::cellText(stored().first(), Model::colS1), u"10.02"_s);

    // Ctrl+Z in the table takes the result back and leaves every balloon where it was.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Model::cellText(stored().first(), Model::colS1), QString());
    QCOMPARE(stored().size(), 2);
    QCOMPARE(table()->model()->rowCount(), 2);
    // Ctrl+Y redoes the result, and "10.02" is stored again.
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Model::cellText(stored().first(), Model::colS1), u"10.02"_s);

    // In the panel a typed field is one step, and Ctrl+Z there is the drawing's undo.
    m_screen->session().selectBalloon(balloons().state().first());
    QLineEdit *nominal = panel()->field(BalloonPropertiesPanel::Field::nominal);
    nominal->setFocus();
    QTest::keyClicks(nominal, u"12.5"_s);
    QCOMPARE(stored().first().inspectionData->nominalValue, std::optional(u"12.5"_s));
    // A single Ctrl+Z undoes the whole "12.5" typed into the panel, clearing both the stored
    // nominal and the field. The S1 result from the table stays as it was.
    QTest::keyClick(nominal, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stored().first().inspectionData->nominalValue, std::nullopt);
    QCOMPARE(nominal->text(), QString());
    QCOMPARE(Model::cellText(stored().first(), Model::colS1), u"10.02"_s);
    QCOMPARE(stored().size(), 2);
}

QTEST_MAIN(TestInspectionViewer)
#include "tst_inspection_viewer.moc"
