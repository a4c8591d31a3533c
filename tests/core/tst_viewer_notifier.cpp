/*
 * Tests ViewerNotifier, which holds the viewer state: tool, balloon selection, page, colour,
 * shape, layer switches and the loaded drawing. It emits changed when that state is replaced. The
 * selected colour is saved in Preferences under colorKey and read back when a notifier is
 * constructed. init removes that key so each test starts from the default colour. The helpers
 * build small Balloon and Drawing values with fixed ids.
 */
#include "common/preferences.h"
#include "providers/viewer_notifier.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Sets only the fields these tests rely on: a balloon at the centre of drawing d1.
Balloon balloon(const QString &id)
{
    return Balloon {.id = id, .drawingId = u"d1"_s, .normalizedX = 0.5, .normalizedY = 0.5};
}

Drawing drawing(const QString &id, int pages)
{
    return Drawing {.id = id,
        .projectId = u"p1"_s,
        .name = id,
        .filePath = u"/tmp/"_s + id + u".pdf"_s,
        .pageCount = pages,
        .importedAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4))};
}

} // namespace

class TestViewerNotifier final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void storedColor_data();
    void storedColor();
    void pickedColorSurvivesRestart();
    void toolChangesClearSelection_data();
    void toolChangesClearSelection();
    void selection();
    void layerSwitches_data();
    void layerSwitches();
    void secondDrawingKeepsToolsAndSwitches();
};

void TestViewerNotifier::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestViewerNotifier::init()
{
    Preferences::instance().remove(ViewerNotifier::colorKey());
}

// A stored colour may come in several forms. It can be a 64-bit unsigned ARGB number. It can be a
// negative signed 32-bit int, whose bits are read as the QRgb, so 0x802196F3 keeps its 0x80 alpha.
// It can also be a decimal string. A value that is not a number, such as "red", falls back to the
// same default as nothing stored.
void TestViewerNotifier::storedColor_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("nothing stored") << QVariant() << QRgb(0xFFF44336);
    QTest::newRow("unsigned ARGB") << QVariant(qlonglong(0xFF2196F3)) << QRgb(0xFF2196F3);
    QTest::newRow("signed 32-bit") << QVariant(int(0x802196F3)) << QRgb(0x802196F3);
    QTest::newRow("as text") << QVariant(u"4283215696"_s) << QRgb(4283215696u);
    QTest::newRow("not a number") << QVariant(u"red"_s) << QRgb(0xFFF44336);
}

void TestViewerNotifier::storedColor()
{
    QFETCH(QVariant, stored);
    QFETCH(QRgb, expected);
    if (stored.isValid())
        Preferences::instance().setValue(ViewerNotifier::colorKey(), stored);

    const ViewerNotifier viewer(Preferences::instance());
    QCOMPARE(viewer.state().selectedColor, expected);
}

// setColor emits changed once and saves the colour as a 64-bit integer. A new notifier built after
// the reset reads that integer back as the same QRgb.
void TestViewerNotifier::pickedColorSurvivesRestart()
{
    {
        ViewerNotifier viewer(Preferences::instance());
        QSignalSpy changed(&viewer, &ViewerNotifier::changed);
        viewer.setColor(0xFF9C27B0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(viewer.state().selectedColor, QRgb(0xFF9C27B0));
    }
    Preferences::instance().reset(); // read the file again, as a new run would
    QCOMPARE(Preferences::instance().value(ViewerNotifier::colorKey()).toLongLong(),
        qlonglong(0xFF9C27B0));
    const ViewerNotifier restarted(Preferences::instance());
    QCOMPARE(restarted.state().selectedColor, QRgb(0xFF9C27B0));
}

// Every setTool call clears the balloon selection, even one that names the tool already active.
void TestViewerNotifier::toolChangesClearSelection_data()
{
    QTest::addColumn<ToolMode>("from");
    QTest::addColumn<ToolMode>("to");
    QTest::newRow("same tool") << ToolMode::select << ToolMode::select;
    QTest::newRow("other tool") << ToolMode::select << ToolMode::annotateArrow;
    QTest::newRow("back to select") << ToolMode::addBalloon << ToolMode::select;
}

void TestViewerNotifier::toolChangesClearSelection()
{
    QFETCH(ToolMode, from);
    QFETCH(ToolMode, to);
    ViewerNotifier viewer(Preferences::instance());
    viewer.setTool(from);
    viewer.selectBalloon(balloon(u"b1"_s));
    QCOMPARE(viewer.state().activeTool, from);

    viewer.setTool(to);
    QCOMPARE(viewer.state().activeTool, to);
    QCOMPARE(viewer.state().selectedBalloon, std::nullopt);
}

// Selecting a balloon keeps the active tool, and turning the page keeps the selection.
// selectBalloonAndFocus also switches to the select tool.
void TestViewerNotifier::selection()
{
    ViewerNotifier viewer(Preferences::instance());
    QSignalSpy changed(&viewer, &ViewerNotifier::changed);
    viewer.setTool(ToolMode::pan);

    viewer.selectBalloon(balloon(u"b1"_s));
    QCOMPARE(viewer.state().selectedBalloon->id, u"b1"_s);
    QCOMPARE(viewer.state().activeTool, ToolMode::pan); // selecting keeps the tool

    viewer.setPage(2);
    QCOMPARE(viewer.state().selectedBalloon->id, u"b1"_s); // and so does turning the page

    viewer.selectBalloon(std::nullopt);
    QCOMPARE(viewer.state().selectedBalloon, std::nullopt);

    // This is the fifth change: setTool, the two selectBalloon calls and setPage came before it.
    viewer.selectBalloonAndFocus(balloon(u"b2"_s));
    QCOMPARE(viewer.state().selectedBalloon->id, u"b2"_s);
    QCOMPARE(viewer.state().activeTool, ToolMode::select);
    QCOMPARE(changed.count(), 5); // one replacement per operation
}

void TestViewerNotifier::layerSwitches_data()
{
    QTest::addColumn<LayerType>("layer");
    QTest::newRow("drawing") << LayerType::drawing;
    QTest::newRow("balloon") << LayerType::balloon;
    QTest::newRow("dimension") << LayerType::dimension;
    QTest::newRow("annotation") << LayerType::annotation;
}

// Setting every show flag to true on the toggled state must give back the starting state. That
// proves every layer starts out shown and that the toggle changed no other field. A second toggle
// then restores the original state exactly.
void TestViewerNotifier::layerSwitches()
{
    QFETCH(LayerType, layer);
    ViewerNotifier viewer(Preferences::instance());
    const ViewerState before = viewer.state();

    viewer.toggleLayer(layer);
    QVERIFY(!viewer.state().isLayerShown(layer));
    // Only the named switch moved.
    QCOMPARE(viewer.state().copyWith({.showDrawingLayer = true,
                 .showBalloonLayer = true,
                 .showAnnotationLayer = true,
                 .showDimensionLayer = true}),
        before);

    viewer.toggleLayer(layer);
    QCOMPARE(viewer.state(), before);
}

// Loading a second drawing resets the page to 0. The tool, shape, colour, layer switches and
// leader lines carry over, because copying back the first drawing and page 2 reproduces the
// earlier state. The last check shows the earlier toggle had turned leader lines off.
void TestViewerNotifier::secondDrawingKeepsToolsAndSwitches()
{
    ViewerNotifier viewer(Preferences::instance());
    viewer.loadDrawing(drawing(u"first"_s, 3));
    viewer.setPage(2);
    viewer.setTool(ToolMode::addBalloon);
    viewer.setShape(BalloonShape::triangle);
    viewer.setColor(0xFF4CAF50);
    viewer.toggleLayer(LayerType::annotation);
    viewer.toggleLeaderLines();
    const ViewerState before = viewer.state();

    viewer.loadDrawing(drawing(u"second"_s, 1));

    QCOMPARE(viewer.state().drawing->id, u"second"_s);
    QCOMPARE(viewer.state().currentPage, 0);
    QCOMPARE(viewer.state().copyWith({.drawing = *before.drawing, .currentPage = 2}), before);
    QVERIFY(!viewer.state().showLeaderLines);
}

QTEST_GUILESS_MAIN(TestViewerNotifier)
#include "tst_viewer_notifier.moc"
