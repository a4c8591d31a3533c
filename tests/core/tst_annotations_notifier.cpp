/*
 * Tests AnnotationsNotifier for drawing d1 against a RecordingStore, so each test can compare the
 * list the notifier holds with the rows actually in the database. init fixes the clock, then
 * builds a fresh store and notifier; cleanup tears them down in reverse order. The tests cover the
 * fields of a new annotation, and adding and deleting through the store. They also cover distinct
 * stored annotations made within one millisecond and per-page visibility. The last test checks
 * that a failing store call throws without changing the list or emitting changed.
 */
#include "common/clock.h"
#include "common/error.h"
#include "providers/annotation_style.h"
#include "providers/annotations_notifier.h"
#include "recording_store.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace markora;
using namespace markora::testing;
using namespace Qt::StringLiterals;

namespace {
// While this clock is in place, every id made ends with this instant in milliseconds since the
// epoch, which newAnnotationValues checks.
const QDateTime fixedNow(QDate(2024, 5, 1), QTime(9, 0), Qt::LocalTime);
}

class TestAnnotationsNotifier final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newAnnotationValues();
    void addAndDeleteGoThroughTheStore();
    void annotationsMadeInOneMillisecondAreAllKept();
    void visibleAnnotationsArePerPage();
    void failingStoreLeavesTheList_data();
    void failingStoreLeavesTheList();

private:
    std::unique_ptr<RecordingStore> m_store;
    std::unique_ptr<AnnotationsNotifier> m_notifier;
};

void TestAnnotationsNotifier::initTestCase()
{
    // Qt's test mode points the standard locations at test folders, so nothing lands in the user's
    // own data.
    QStandardPaths::setTestModeEnabled(true);
}

void TestAnnotationsNotifier::init()
{
    Clock::setSource([] { return fixedNow; });
    m_store = std::make_unique<RecordingStore>();
    m_notifier = std::make_unique<AnnotationsNotifier>(*m_store, u"d1"_s);
}

void TestAnnotationsNotifier::cleanup()
{
    // The notifier was built on a reference to the store, so it is destroyed first; the clock
    // source is then emptied so the fixed time does not outlive the test.
    m_notifier.reset();
    m_store.reset();
    Clock::setSource({});
}

void TestAnnotationsNotifier::newAnnotationValues()
{
    // Page 1 with both points at (0.2, 0.3) and a text. The style fields are checked twice,
    // against literals and against AnnotationStyle::fixed, so both must agree.
    const DrawingAnnotation a
        = m_notifier->newAnnotation(AnnotationType::text, 1, 0.2, 0.3, 0.2, 0.3, u"check"_s);
    QCOMPARE(a.id, u"d1_ann_"_s + QString::number(fixedNow.toMSecsSinceEpoch()));
    QCOMPARE(a.drawingId, u"d1"_s);
    QCOMPARE(a.pageIndex, 1);
    QCOMPARE(a.type, AnnotationType::text);
    QCOMPARE(a.text, u"check"_s);
    QCOMPARE(a.colorValue, QRgb(0xFFFF0000));
    QCOMPARE(a.strokeWidth, 2.0);
    QCOMPARE(a.fontSize, 14.0);
    QVERIFY(a.isVisible);
    constexpr AnnotationStyle style = AnnotationStyle::fixed();
    QCOMPARE(style.color, a.colorValue);
    QCOMPARE(style.strokeWidth, a.strokeWidth);
    QCOMPARE(style.fontSize, a.fontSize);
}

void TestAnnotationsNotifier::addAndDeleteGoThroughTheStore()
{
    // Only this notifier is watched, so the final count of 2 is one changed for the add and one
    // for the delete; reopened adds none.
    QSignalSpy changed(m_notifier.get(), &AnnotationsNotifier::changed);
    const DrawingAnnotation arrow
        = m_notifier->newAnnotation(AnnotationType::arrow, 0, 0.1, 0.1, 0.4, 0.2);
    m_notifier->addAnnotation(arrow);
    QCOMPARE(m_notifier->state(), QList<DrawingAnnotation> {arrow});
    // Reading through db skips the recording wrapper, so this check is neither counted nor subject
    // to failOn.
    QCOMPARE(m_store->db().getAnnotationsForDrawing(u"d1"_s), QList<DrawingAnnotation> {arrow});

    // Another holder of the same drawing reads what was stored.
    AnnotationsNotifier reopened(*m_store, u"d1"_s);
    QCOMPARE(reopened.state(), QList<DrawingAnnotation> {arrow});

    m_notifier->deleteAnnotation(arrow.id);
    QVERIFY(m_notifier->state().isEmpty());
    QVERIFY(m_store->db().getAnnotationsForDrawing(u"d1"_s).isEmpty());
    QCOMPARE(changed.count(), 2);
}

void TestAnnotationsNotifier::annotationsMadeInOneMillisecondAreAllKept()
{
    // The clock is fixed, so all three are made at the same instant; the test still requires three
    // stored rows.
    for (int i = 0; i < 3; ++i)
        m_notifier->addAnnotation(
            m_notifier->newAnnotation(AnnotationType::highlight, 0, 0.1 * i, 0.1, 0.5, 0.5));
    QCOMPARE(m_store->db().getAnnotationsForDrawing(u"d1"_s).size(), 3);

    // A later holder of the drawing does not reuse the ids already stored.
    AnnotationsNotifier reopened(*m_store, u"d1"_s);
    // reopened starts from the three stored rows at the same unchanged clock, and its add must
    // still yield a fourth row.
    reopened.addAnnotation(reopened.newAnnotation(AnnotationType::rectangle, 0, 0, 0, 1, 1));
    QCOMPARE(m_store->db().getAnnotationsForDrawing(u"d1"_s).size(), 4);
}

void TestAnnotationsNotifier::visibleAnnotationsArePerPage()
{
    // All four are made at fixedNow before any is added; hidden is switched off before it is
    // stored.
    DrawingAnnotation hidden = m_notifier->newAnnotation(AnnotationType::rectangle, 0, 0, 0, 1, 1);
    hidden.isVisible = false;
    const DrawingAnnotation first = m_notifier->newAnnotation(AnnotationType::arrow, 0, 0, 0, 1, 1);
    const DrawingAnnotation other = m_notifier->newAnnotation(AnnotationType::arrow, 1, 0, 0, 1, 1);
    const DrawingAnnotation second
        = m_notifier->newAnnotation(AnnotationType::text, 0, 0, 0, 0, 0, u"n"_s);
    for (const DrawingAnnotation &a : {hidden, first, other, second}) {
        // Before each add the clock moves to fixedNow plus the number already held, giving 0, 1, 2
        // and then 3 ms. t is captured by value, so each source keeps its own instant.
        Clock::setSource([t = fixedNow.addMSecs(m_notifier->state().size())] { return t; });
        m_notifier->addAnnotation(a);
    }

    // hidden is on page 0 but left out; first and second come back in the order they were added,
    // and page 2, which holds none, is empty.
    QCOMPARE(m_notifier->visibleAnnotations(0), (QList<DrawingAnnotation> {first, second}));
    QCOMPARE(m_notifier->visibleAnnotations(1), QList<DrawingAnnotation> {other});
    QVERIFY(m_notifier->visibleAnnotations(2).isEmpty());
}

void TestAnnotationsNotifier::failingStoreLeavesTheList_data()
{
    QTest::addColumn<QString>("failingCall");
    QTest::newRow("add") << u"insertAnnotation"_s;
    QTest::newRow("delete") << u"deleteAnnotation"_s;
    // In this row only the read fails, yet addAnnotation is still expected to throw.
    QTest::newRow("reload") << u"getAnnotationsForDrawing"_s;
}

void TestAnnotationsNotifier::failingStoreLeavesTheList()
{
    QFETCH(QString, failingCall);
    const DrawingAnnotation kept
        = m_notifier->newAnnotation(AnnotationType::highlight, 0, 0.1, 0.1, 0.3, 0.3);
    // kept is stored before any failure is set and before the spy exists, so it is neither blocked
    // nor counted.
    m_notifier->addAnnotation(kept);
    QSignalSpy changed(m_notifier.get(), &AnnotationsNotifier::changed);

    m_store->failOn(failingCall);
    const DrawingAnnotation added
        = m_notifier->newAnnotation(AnnotationType::arrow, 0, 0.5, 0.5, 0.6, 0.6);
    // Only the delete row deletes; the add and reload rows both try to add.
    if (failingCall == u"deleteAnnotation")
        QVERIFY_THROWS_EXCEPTION(Error, m_notifier->deleteAnnotation(kept.id));
    else
        QVERIFY_THROWS_EXCEPTION(Error, m_notifier->addAnnotation(added));

    QCOMPARE(changed.count(), 0);
    // The list is still exactly kept: the new annotation did not appear and kept did not
    // disappear.
    QCOMPARE(m_notifier->state(), QList<DrawingAnnotation> {kept});
}

QTEST_GUILESS_MAIN(TestAnnotationsNotifier)
#include "tst_annotations_notifier.moc"
