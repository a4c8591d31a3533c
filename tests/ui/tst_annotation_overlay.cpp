/*
 * Tests the annotation layer laid over a click-counting lower layer inside a 1200 by 900 window,
 * with a frozen clock so new annotation ids are predictable and with callbacks that collect added
 * annotations and deleted ids. init builds this afresh for every test function and row, and
 * cleanup destroys it, so no state carries between them. Drags, taps and keys go to the overlay
 * for the annotation tools, or to the lower layer, which the overlay watches for select taps;
 * waitForDialog then finds the text or delete dialog that appears inside the window. hitTest is
 * checked directly, as a static function, on a hand-made list.
 */
#include "common/clock.h"
#include "widgets/canvas/annotation_overlay.h"
#include "widgets/message_dialog.h"
#include "widgets/viewer/annotation_text_dialog.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Drawing id given to the overlay; the expected annotation ids begin with it.
const QString drawing = u"drw"_s;

// The layer under the annotations: it counts the clicks it gets, to show that the
// annotation layer never takes them away.
class LowerLayer final : public QWidget
{
public:
    using QWidget::QWidget;
    // A non-zero count shows that an event reached this layer rather than stopping at the overlay.
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        // Accepting keeps the event from travelling on to the window.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        ++releases;
        event->accept();
    }
};

// Takes widget pixels and stores them as fractions of the 1200 by 900 window, e.g. (600, 450)
// becomes x 0.5 and y 0.5; an empty text is stored as nullopt.
DrawingAnnotation annotation(const QString &id, AnnotationType type, QPointF p1, QPointF p2,
    int page = 0, const QString &text = {})
{
    return DrawingAnnotation {
        .id = id,
        .drawingId = drawing,
        .pageIndex = page,
        .type = type,
        .x1 = p1.x() / 1200.0,
        .y1 = p1.y() / 900.0,
        .x2 = p2.x() / 1200.0,
        .y2 = p2.y() / 900.0,
        .text = text.isEmpty() ? std::nullopt : std::optional<QString>(text),
    };
}

// Press, six evenly spaced moves and a release; e.g. from (200, 300) to (400, 420) the first move
// goes to (233, 320), as QPoint division rounds 200/6 to 33.
void drag(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

bool near(double a, double b)
{
    // Absolute tolerance for comparing stored fractions with the expected quotients.
    return std::abs(a - b) < 1e-9;
}

} // namespace

class TestAnnotationOverlay final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dragsAddBeyondFiveUnits_data();
    void dragsAddBeyondFiveUnits();
    void textTapAsksForText_data();
    void textTapAsksForText();
    void hitTest_data();
    void hitTest();
    void selectTapOffersDeleteWithoutTakingTheTap();
    void otherPagesAreNeitherDrawnNorHit();
    void onlyAnnotationToolsTakeInput();
    void spaceDragPansInsteadOfDrawing();

private:
    template<typename T> T *waitForDialog();

    QWidget *m_window = nullptr;
    LowerLayer *m_lower = nullptr;
    AnnotationOverlay *m_overlay = nullptr;
    // Every annotation passed to onAdd, in order.
    QList<DrawingAnnotation> m_added;
    // Every id passed to onDelete, in order.
    QStringList m_deleted;
};

void TestAnnotationOverlay::init()
{
    // Frozen clock, so new ids end in 1700000000000, as dragsAddBeyondFiveUnits expects.
    Clock::setSource([] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000); });
    m_added.clear();
    m_deleted.clear();
    m_window = new QWidget;
    m_window->resize(1200, 900);
    // The lower layer is created first, so the overlay, a later sibling of the same size, stacks
    // above it and gets events first unless it is transparent to the mouse.
    m_lower = new LowerLayer(m_window);
    m_lower->setGeometry(0, 0, 1200, 900);
    // No view transform: one widget pixel is one canvas unit.
    m_overlay = new AnnotationOverlay(m_window);
    m_overlay->setGeometry(0, 0, 1200, 900);
    m_overlay->setDrawingId(drawing);
    // Lets the overlay see taps delivered to the lower layer, which is how select taps on
    // annotations reach it while it ignores the mouse.
    m_overlay->watchTaps(m_lower);
    m_overlay->setCallbacks({
        .onAdd = [this](const DrawingAnnotation &a) { m_added.append(a); },
        .onDelete = [this](const QString &id) { m_deleted.append(id); },
    });
    m_window->show();
    // Waiting for exposure lets later mouse events and grabs land on a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestAnnotationOverlay::cleanup()
{
    // Deleting the window also deletes the lower layer, the overlay and any dialog still open
    // among its children.
    delete m_window;
    m_window = nullptr;
    // Clears the fixed source set in init.
    Clock::setSource({});
}

// Polls until a child of type T exists and is visible, and returns whatever was last found, which
// may be null or hidden after a timeout; callers check it with QVERIFY.
template<typename T> T *TestAnnotationOverlay::waitForDialog()
{
    T *dialog = nullptr;
    (void)QTest::qWaitFor([&] {
        dialog = m_window->findChild<T *>();
        return dialog && dialog->isVisible();
    });
    return dialog;
}

void TestAnnotationOverlay::dragsAddBeyondFiveUnits_data()
{
    QTest::addColumn<ToolMode>("tool");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("type"); // -1: nothing added

    // From (200, 300).
    QTest::newRow("4 x 4 adds nothing") << ToolMode::annotateArrow << QPoint(204, 304) << -1;
    // These rows pin the threshold per axis: moving 5 in both x and y adds nothing, though the
    // diagonal is about 7.1, while 6 along one axis alone adds.
    QTest::newRow("5 x 5 adds nothing") << ToolMode::annotateArrow << QPoint(205, 305) << -1;
    QTest::newRow("6 x 0 adds an arrow")
        << ToolMode::annotateArrow << QPoint(206, 300) << int(AnnotationType::arrow);
    // Negative offsets count as well: 6 upwards from y 300 adds.
    QTest::newRow("0 x 6 upwards adds an arrow")
        << ToolMode::annotateArrow << QPoint(200, 294) << int(AnnotationType::arrow);
    QTest::newRow("highlight") << ToolMode::annotateHighlight << QPoint(320, 360)
                               << int(AnnotationType::highlight);
    // From (200, 300) to (90, 250): the stored start and end keep the drag's direction instead of
    // being sorted into a top-left corner.
    QTest::newRow("rectangle dragged up-left")
        << ToolMode::annotateRect << QPoint(90, 250) << int(AnnotationType::rectangle);
}

void TestAnnotationOverlay::dragsAddBeyondFiveUnits()
{
    QFETCH(ToolMode, tool);
    QFETCH(QPoint, to);
    QFETCH(int, type);
    m_overlay->setTool(tool);
    // Page 2 is set so that the test can see the annotation takes the current page.
    m_overlay->setCurrentPage(2);
    const QPoint from(200, 300);

    QTest::mousePress(m_overlay, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(m_overlay, to);
    // A preview exists after the first move, even when the drag will end too short to add, and its
    // end follows the pointer.
    QVERIFY(m_overlay->preview());
    QCOMPARE(m_overlay->preview()->end, QPointF(to));
    QTest::mouseRelease(m_overlay, Qt::LeftButton, Qt::NoModifier, to);
    // Release clears the preview whether or not anything was added.
    QVERIFY(!m_overlay->preview());
    // In an annotation tool the overlay takes the press itself, so the lower layer counts none.
    QCOMPARE(m_lower->presses, 0);

    if (type < 0) {
        QVERIFY(m_added.isEmpty());
        return;
    }
    QCOMPARE(m_added.size(), 1);
    const DrawingAnnotation &a = m_added.first();
    QCOMPARE(int(a.type), type);
    QVERIFY(near(a.x1, 200 / 1200.0) && near(a.y1, 300 / 900.0));
    QVERIFY(near(a.x2, to.x() / 1200.0) && near(a.y2, to.y() / 900.0));
    // The id joins the drawing id, "_ann_" and the frozen clock's milliseconds.
    QCOMPARE(a.id, u"drw_ann_1700000000000"_s);
    QCOMPARE(a.drawingId, drawing);
    QCOMPARE(a.pageIndex, 2);
    // These are the defaults the overlay gives every drawn annotation.
    QCOMPARE(a.colorValue, QRgb(0xFFFF0000));
    QCOMPARE(a.strokeWidth, 2.0);
    QCOMPARE(a.fontSize, 14.0);
    QVERIFY(a.isVisible);
    // Shapes carry no text.
    QVERIFY(!a.text);
}

void TestAnnotationOverlay::textTapAsksForText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("finish"); // "add", "enter", "cancel", "hide"
    QTest::addColumn<bool>("adds");

    QTest::newRow("Add") << u"Deburr all edges"_s << u"add"_s << true;
    QTest::newRow("Enter in the field") << u"Ra 1.6"_s << u"enter"_s << true;
    // Empty and whitespace-only texts both add nothing.
    QTest::newRow("empty text") << QString() << u"add"_s << false;
    QTest::newRow("blank text") << u"   "_s << u"enter"_s << false;
    QTest::newRow("Cancel") << u"Deburr"_s << u"cancel"_s << false;
    // Hiding the layer while the dialog is open makes even Add produce nothing.
    QTest::newRow("layer hidden meanwhile") << u"Deburr"_s << u"hide"_s << false;
}

void TestAnnotationOverlay::textTapAsksForText()
{
    QFETCH(QString, typed);
    QFETCH(QString, finish);
    QFETCH(bool, adds);
    m_overlay->setTool(ToolMode::annotateText);
    // A tap at (300, 450) in the 1200 by 900 widget gives the fractions 0.25 and 0.5 checked
    // below.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(300, 450));

    auto *dialog = waitForDialog<AnnotationTextDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Add text annotation"_s);
    QCOMPARE(dialog->textField()->placeholderText(), u"Enter annotation text..."_s);
    // Focus arrives after the dialog shows, so it is polled rather than checked once.
    QTRY_VERIFY(dialog->textField()->hasFocus());
    QTest::keyClicks(dialog->textField(), typed);
    if (finish == u"enter") {
        QTest::keyClick(dialog->textField(), Qt::Key_Return);
    } else if (finish == u"cancel") {
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
    } else {
        if (finish == u"hide")
            m_overlay->hide();
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"addButton"_s), Qt::LeftButton);
    }
    // Waits until the dialog is gone, so every way of finishing has completed before m_added is
    // read.
    QTRY_VERIFY(!m_window->findChild<AnnotationTextDialog *>());

    QCOMPARE(m_added.size(), adds ? 1 : 0);
    if (!adds)
        return;
    const DrawingAnnotation &a = m_added.first();
    QCOMPARE(a.type, AnnotationType::text);
    QCOMPARE(a.text, std::optional<QString>(typed));
    // Both ends of a text annotation sit on the tapped point.
    QVERIFY(near(a.x1, 0.25) && near(a.x2, 0.25));
    QVERIFY(near(a.y1, 0.5) && near(a.y2, 0.5));
}

void TestAnnotationOverlay::hitTest_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("hit"); // index into the list below, -1 for none

    // 0: a text anchored at (600, 450); 1: a rectangle from (100, 100) to (200, 150);
    // 2: an arrow drawn right to left over the rectangle's corner.
    QTest::newRow("190 units right of the text's anchor") << QPointF(790, 450) << 0;
    // Together these rows pin a half-open box around the text's anchor (600, 450): x from 596
    // included to 796 excluded, and y reaching at least 14 above it but not 8 below.
    QTest::newRow("text: left edge included") << QPointF(596, 450) << 0;
    QTest::newRow("text: just left of it") << QPointF(595.9, 450) << -1;
    QTest::newRow("text: right edge excluded") << QPointF(796, 450) << -1;
    QTest::newRow("text: a font size above") << QPointF(650, 436) << 0;
    QTest::newRow("text: 8 below excluded") << QPointF(650, 458) << -1;
    // The rectangle (100, 100)–(200, 150) is hit within a margin of 6: x from 94 included to 206
    // excluded, with 156 below excluded.
    QTest::newRow("rectangle grown by 6: left") << QPointF(94, 120) << 1;
    QTest::newRow("rectangle: beyond the margin") << QPointF(93.9, 120) << -1;
    QTest::newRow("rectangle: right edge excluded") << QPointF(206, 120) << -1;
    QTest::newRow("rectangle: bottom edge excluded") << QPointF(150, 156) << -1;
    // (195, 145) lies in the grown rectangle and by the arrow; the lower index wins.
    QTest::newRow("overlap: the first in list order") << QPointF(195, 145) << 1;
    // (230, 160) lies on the arrow's line, a third of the way from (250, 170) towards (190, 140),
    // and outside the grown rectangle, so end points given right to left still hit.
    QTest::newRow("arrow spanned backwards") << QPointF(230, 160) << 2;
}

void TestAnnotationOverlay::hitTest()
{
    QFETCH(QPointF, point);
    QFETCH(int, hit);
    const QList<DrawingAnnotation> visible {
        annotation(u"t"_s, AnnotationType::text, {600, 450}, {600, 450}, 0, u"Ø12"_s),
        annotation(u"r"_s, AnnotationType::rectangle, {100, 100}, {200, 150}),
        annotation(u"a"_s, AnnotationType::arrow, {250, 170}, {190, 140}),
    };
    // Takes the list and a point in widget units and gives the index of the hit, or nothing.
    const std::optional<qsizetype> found = AnnotationOverlay::hitTest(visible, point);
    QCOMPARE(found ? int(*found) : -1, hit);
}

void TestAnnotationOverlay::selectTapOffersDeleteWithoutTakingTheTap()
{
    // The highlight spans (400, 400) to (500, 480); the taps at (450, 440) and (410, 405) fall
    // inside it.
    m_overlay->setAnnotations(
        {annotation(u"h"_s, AnnotationType::highlight, {400, 400}, {500, 480})});
    m_overlay->setTool(ToolMode::select);

    // Cancel keeps it.
    QTest::mouseClick(m_lower, Qt::LeftButton, Qt::NoModifier, QPoint(450, 440));
    QCOMPARE(m_lower->releases, 1); // the layer below still had the tap
    // With the select tool the tap goes to the lower layer, and the overlay, watching it, opens
    // the delete question as well.
    auto *dialog = waitForDialog<MessageDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Delete annotation?"_s);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
    QTRY_VERIFY(!m_window->findChild<MessageDialog *>());
    // Cancel reports nothing to onDelete.
    QVERIFY(m_deleted.isEmpty());

    // A drag is no tap, and a tap beside it asks nothing.
    drag(m_lower, QPoint(450, 440), QPoint(520, 500));
    // (700, 700) lies outside the highlight.
    QTest::mouseClick(m_lower, Qt::LeftButton, Qt::NoModifier, QPoint(700, 700));
    // Processing events lets any queued dialog appear before its absence is checked.
    QCoreApplication::processEvents();
    QVERIFY(!m_window->findChild<MessageDialog *>());

    // It asks every time; "Delete" reports the deletion.
    QTest::mouseClick(m_lower, Qt::LeftButton, Qt::NoModifier, QPoint(410, 405));
    dialog = waitForDialog<MessageDialog>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
    // Confirm reports the annotation's id once.
    QCOMPARE(m_deleted, QStringList {u"h"_s});
}

void TestAnnotationOverlay::otherPagesAreNeitherDrawnNorHit()
{
    m_overlay->setAnnotations(
        {annotation(u"p1"_s, AnnotationType::highlight, {400, 400}, {500, 480}, 1)});
    m_overlay->setTool(ToolMode::select);
    m_overlay->setCurrentPage(0);
    const auto redAt = [this](QPoint p) {
        // Samples the overlay's own rendering; a pixel counts as red when its red channel exceeds
        // its green by more than 40.
        const QRgb pixel = m_overlay->grab().toImage().pixel(p);
        return qRed(pixel) > qGreen(pixel) + 40;
    };

    // An annotation on page 1 is filtered out while page 0 is current, so it is neither listed,
    // drawn nor offered for deletion.
    QVERIFY(m_overlay->visibleAnnotations().isEmpty());
    QVERIFY(!redAt(QPoint(450, 440)));
    QTest::mouseClick(m_lower, Qt::LeftButton, Qt::NoModifier, QPoint(450, 440));
    QCoreApplication::processEvents();
    QVERIFY(!m_window->findChild<MessageDialog *>());

    // Switching the page alone makes the same annotation drawn and hit.
    m_overlay->setCurrentPage(1);
    QVERIFY(redAt(QPoint(450, 440)));
    QTest::mouseClick(m_lower, Qt::LeftButton, Qt::NoModifier, QPoint(450, 440));
    QVERIFY(waitForDialog<MessageDialog>());
}

void TestAnnotationOverlay::onlyAnnotationToolsTakeInput()
{
    for (const ToolMode tool :
        {ToolMode::select, ToolMode::pan, ToolMode::addBalloon, ToolMode::scanRegion}) {
        m_overlay->setTool(tool);
        // Outside the annotation tools the overlay lets mouse events fall through to the layer
        // below.
        QVERIFY(m_overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    for (const ToolMode tool : {ToolMode::annotateText, ToolMode::annotateArrow,
             ToolMode::annotateRect, ToolMode::annotateHighlight}) {
        m_overlay->setTool(tool);
        QVERIFY(!m_overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // In an annotation tool a tap on an annotation does not offer to delete it.
    m_overlay->setAnnotations(
        {annotation(u"h"_s, AnnotationType::highlight, {400, 400}, {500, 480})});
    m_overlay->setTool(ToolMode::annotateArrow);
    // A click without movement stays under the drag threshold, so no arrow is added either.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(450, 440));
    QCoreApplication::processEvents();
    QVERIFY(!m_window->findChild<MessageDialog *>());
    QVERIFY(m_added.isEmpty());
}

void TestAnnotationOverlay::spaceDragPansInsteadOfDrawing()
{
    m_overlay->setTool(ToolMode::annotateRect);
    // Holding Space turns the rectangle drag into a pan, so nothing is added.
    QTest::keyPress(m_overlay, Qt::Key_Space);
    drag(m_overlay, QPoint(200, 300), QPoint(400, 420));
    QTest::keyRelease(m_overlay, Qt::Key_Space);
    QVERIFY(m_added.isEmpty());
    // The same drag after Space is released adds one rectangle, so Space alone made the
    // difference.
    drag(m_overlay, QPoint(200, 300), QPoint(400, 420));
    QCOMPARE(m_added.size(), 1);
}

QTEST_MAIN(TestAnnotationOverlay)
#include "tst_annotation_overlay.moc"
