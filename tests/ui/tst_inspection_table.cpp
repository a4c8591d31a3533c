/*
 * Exercises the inspection table widget against a real database in a temporary directory. Before
 * each test, init installs a clock that moves one millisecond on every read, then builds the
 * database, the providers and a shown window holding the table. After each test, cleanup tears
 * these down again and removes the clock. The helpers add balloons through the notifier or
 * straight into the database without a record, and drive the view with clicks at cell centres and
 * key presses sent to whichever widget has focus. recordOf reads back from the database, so the
 * tests check what was stored and not only what the model shows.
 */
#include "common/clock.h"
#include "database/database_service.h"
#include "providers/balloons_notifier.h"
#include "providers/providers.h"
#include "providers/table_notifier.h"
#include "widgets/app_toast.h"
#include "widgets/inspection/inspection_table.h"
#include "widgets/inspection/inspection_table_header.h"
#include "widgets/inspection/inspection_table_model.h"
#include "widgets/inspection/inspection_table_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;
using Model = InspectionTableModel;

namespace {

// Every test works on this one drawing. balloons(), placeWithoutRecord and recordOf all key on it.
const QString drawingId = u"drawing1"_s;

} // namespace

class TestInspectionTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void headerCheckboxSelectsTheShownRows();
    void recordlessBalloonTakesOnlyADate();
    void committingCells_data();
    void committingCells();
    void keyboardEntry();
    void searchAndReset();
    void rowTapLocatesExceptOnControls();
    void toolbarDeleteIsOneUndoStep();
    void typedResultsAreUndoneBeforeBalloons();
    void contradictingStatusIsConfirmed();
    void measuredResultIsProposed();
    void limitsFollowTolerancesAndStaleOnesAreFixed();
    void groupEditReportsEverySelectedBalloon();
    void columnPresetAndNavigation();

private:
    // place adds the balloon through the notifier, so it comes with an inspection record and is
    // itself a step the notifier can undo.
    Balloon place(double x = 0.3, double y = 0.4);
    Balloon placeWithoutRecord(int number);
    BalloonsNotifier &balloons() const { return m_providers->balloonsProvider(drawingId); }
    InspectionTableModel &model() const { return *m_table->model(); }
    QPoint cellCenter(int row, int column) const;
    void click(int row, int column);
    void setCurrent(int row, int column);
    // Sends text to whatever has the focus, as typing does.
    void type(const QString &text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QWidget *keyTarget() const;
    std::optional<InspectionData> recordOf(const QString &id) const;

    // cleanup resets these members explicitly, in the order window, providers, database.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<Providers> m_providers;
    std::unique_ptr<QWidget> m_window;
    // The window is the table's parent, so this pointer does not own the table.
    InspectionTable *m_table = nullptr;
    // This is only a starting count. The clock source pre-increments it on every read, so no two
    // readings are equal.
    qint64 m_clock = 1741170000000;
};

void TestInspectionTable::initTestCase()
{
    // Test mode keeps anything written through QStandardPaths out of the user's real locations.
    QStandardPaths::setTestModeEnabled(true);
}

void TestInspectionTable::init()
{
    // Each Clock read returns a moment one millisecond after the last, so stored times are
    // distinct and ordered even within one test.
    Clock::setSource([this] { return QDateTime::fromMSecsSinceEpoch(++m_clock); });
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>(m_dir->filePath(u"t.db"_s));
    m_providers = std::make_unique<Providers>(*m_db);
    m_window = std::make_unique<QWidget>();
    // Toasts raised by the table appear on this window, and the tests read them back through
    // AppToast::current().
    AppToast::setOverlayLayer(m_window.get());
    m_table = new InspectionTable(balloons(), m_providers->tableProvider(), m_window.get());
    // The window and the table get the same wide size so that many columns fit.
    // columnPresetAndNavigation shrinks the table later so that it can scroll.
    m_window->resize(1300, 420);
    m_table->resize(1300, 420);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestInspectionTable::cleanup()
{
    // The table is deleted with its window, so the pointer is cleared before that happens.
    m_table = nullptr;
    // The widgets go before the providers they read, and the providers before the database they
    // use.
    m_window.reset();
    m_providers.reset();
    m_db.reset();
    // An empty source removes the test clock, so no later code can call a lambda that captures
    // this object.
    Clock::setSource({});
}

Balloon TestInspectionTable::place(double x, double y)
{
    return balloons().addBalloon({.x = x, .y = y});
}

Balloon TestInspectionTable::placeWithoutRecord(int number)
{
    // The balloon has no inspectionData. Its id is built from its number, so numbers must be
    // unique within a test.
    const Balloon b {.id = drawingId + u"_bare"_s + QString::number(number),
        .drawingId = drawingId,
        .normalizedX = 0.5,
        .normalizedY = 0.5,
        .number = number};
    // Writing to the database bypasses the notifier, so load() re-reads it for the row to appear,
    // and no undo step is recorded.
    m_db->insertBalloon(b);
    balloons().load();
    return b;
}

// Reads from the database, so a result only counts once it has been saved. It returns nullopt both
// for an unknown id and for a balloon that has no record.
std::optional<InspectionData> TestInspectionTable::recordOf(const QString &id) const
{
    for (const Balloon &b : m_db->getBalloonsForDrawing(drawingId)) {
        if (b.id == id)
            return b.inspectionData;
    }
    return std::nullopt;
}

QPoint TestInspectionTable::cellCenter(int row, int column) const
{
    InspectionTableView *view = m_table->view();
    // Cells outside the viewport have a visual rect the click would miss, so the view is scrolled
    // to the cell first.
    view->scrollTo(model().index(row, column));
    return view->visualRect(model().index(row, column)).center();
}

void TestInspectionTable::click(int row, int column)
{
    QTest::mouseClick(m_table->view()->viewport(), Qt::LeftButton, {}, cellCenter(row, column));
}

void TestInspectionTable::setCurrent(int row, int column)
{
    // Focus is set first so that the following key presses reach the view.
    m_table->view()->setFocus();
    m_table->view()->setCurrentIndex(model().index(row, column));
}

QWidget *TestInspectionTable::keyTarget() const
{
    // Keys go where the focus is: the cell's input field while editing, else the table.
    const auto editors = m_table->view()->findChildren<QLineEdit *>(u"cellEditor"_s);
    for (QLineEdit *editor : editors) {
        if (editor->isVisible())
            return editor;
    }
    return m_table->view();
}

void TestInspectionTable::type(const QString &text)
{
    // keyTarget is asked again for every character: the first one opens the cell editor, and the
    // later ones must go to that editor. toLatin1 limits typing to Latin-1 characters.
    for (const QChar c : text)
        QTest::keyClick(keyTarget(), c.toLatin1());
}

void TestInspectionTable::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keyTarget(), k, modifiers);
    // The input field hands Enter on through a queued call, as it does for a real key press.
    QCoreApplication::processEvents();
}

void TestInspectionTable::headerCheckboxSelectsTheShownRows()
{
    // Places five balloons across the drawing, giving five rows.
    for (int i = 0; i < 5; ++i)
        place(0.1 * (i + 1), 0.5);
    // Clicking the check column selects rows 1 and 3. The header box stays unchecked, and the
    // group edit button appears with the count.
    click(1, Model::colCheck);
    click(3, Model::colCheck);
    QCOMPARE(m_table->selection().size(), 2);
    QVERIFY(!m_table->header()->isAllChecked());
    auto *edit = m_table->findChild<QPushButton *>(u"groupEditButton"_s);
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->text(), u"Edit (2)"_s);

    // The point lies 10 pixels into the first section of the header, where the select-all box is.
    // The same point is reused for every header click below.
    const QPoint header(m_table->header()->sectionViewportPosition(0) + 10, 10);
    QTest::mouseClick(m_table->header()->viewport(), Qt::LeftButton, {}, header);
    // The first click selects all five shown rows, and the second click clears them all, which
    // hides the group edit button again.
    QCOMPARE(m_table->selection().size(), 5);
    QVERIFY(m_table->header()->isAllChecked());
    QTest::mouseClick(m_table->header()->viewport(), Qt::LeftButton, {}, header);
    QVERIFY(m_table->selection().isEmpty());
    QVERIFY(!edit->isVisible());

    // Selected balloons the search hides stay selected; the checkbox covers the shown rows.
    click(0, Model::colCheck);
    // setText does not emit textEdited, so the signal is emitted by hand for the table to apply
    // the search.
    m_table->searchField()->setText(u"3"_s);
    Q_EMIT m_table->searchField()->textEdited(u"3"_s);
    // Only balloon 3 is shown. Balloon 1 is still selected though hidden, so the header click adds
    // just row 0, and the selection becomes 2.
    QCOMPARE(model().rowCount(), 1);
    QVERIFY(!m_table->header()->isAllChecked());
    QTest::mouseClick(m_table->header()->viewport(), Qt::LeftButton, {}, header);
    QCOMPARE(m_table->selection().size(), 2);
}

void TestInspectionTable::recordlessBalloonTakesOnlyADate()
{
    const Balloon bare = placeWithoutRecord(1);
    QCOMPARE(model().rowCount(), 1);
    // Without a record, a sample cannot be committed from code, through typing and Enter, or by
    // toggling the sign-off. The database stays without a record after each attempt.
    QVERIFY(!model().commitText(0, Model::colS1, u"10.0"_s));
    setCurrent(0, Model::colS1);
    type(u"12"_s);
    key(Qt::Key_Return);
    QCOMPARE(recordOf(bare.id), std::nullopt);
    model().toggleSignOff(0, 0);
    QCOMPARE(recordOf(bare.id), std::nullopt);

    // The picker is replaced by a stub so that no dialog blocks the test, and a double click on
    // the date cell gets a fixed day.
    m_table->setDatePicker([](QWidget *, const QDate &) { return QDate(2026, 3, 5); });
    QTest::mouseDClick(
        m_table->view()->viewport(), Qt::LeftButton, {}, cellCenter(0, Model::colDate));
    const std::optional<InspectionData> created = recordOf(bare.id);
    QVERIFY(created);
    // Setting a date is the only path shown that creates a record. The record's id is "insp_"
    // followed by the balloon id, and its status starts as pending.
    QCOMPARE(created->id, u"insp_"_s + bare.id);
    QCOMPARE(created->inspectedAt->date(), QDate(2026, 3, 5));
    QCOMPARE(created->status, InspectionStatus::pending);
    // The date cell shows day/month/year, so 5 March 2026 reads "05/03/2026".
    QCOMPARE(Model::cellText(balloons().state().first(), Model::colDate), u"05/03/2026"_s);
}

void TestInspectionTable::committingCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Sample text is trimmed, so " 10.02 " is stored as "10.02".
    QTest::newRow("sample") << int(Model::colS1) << u" 10.02 "_s << u"10.02"_s;
    QTest::newRow("clearing stores the empty text")
        << int(Model::colOperation) << QString() << QString();
    QTest::newRow("places as a number") << int(Model::colPlaces) << u"3"_s << u"3"_s;
    // Places only take a number. An empty or non-numeric entry leaves the earlier 2 in place,
    // while clearing a text column such as Operation stores the empty string.
    QTest::newRow("clearing places keeps the number")
        << int(Model::colPlaces) << QString() << u"2"_s;
    QTest::newRow("places that is no number") << int(Model::colPlaces) << u"x"_s << u"2"_s;
}

void TestInspectionTable::committingCells()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const Balloon b = place();
    // The operation and the places are given values first, so the clearing rows have something to
    // clear or keep.
    balloons().updateInspection(b.inspectionData->copyWith({.operation = u"OP-20"_s, .places = 2}));
    model().commitText(0, column, typed);
    // The value is checked in both the notifier state and the database, which shows the commit was
    // persisted.
    QCOMPARE(Model::cellText(balloons().state().first(), column), shown);
    QCOMPARE(Model::cellText(m_db->getBalloonsForDrawing(drawingId).first(), column), shown);
}

void TestInspectionTable::keyboardEntry()
{
    place(0.1, 0.5);
    place(0.2, 0.5);
    // The list is kept so that the end of the test can confirm that the row order never changed.
    const QList<Balloon> placed = balloons().state();
    const auto sample = [&](int index, int column) {
        return Model::cellText(balloons().state().at(index), column);
    };

    // Typing starts editing; Enter stores and goes down the same column.
    setCurrent(0, Model::colS1);
    type(u"10.02"_s);
    QVERIFY(m_table->view()->isEditing());
    key(Qt::Key_Return);
    QCOMPARE(sample(0, Model::colS1), u"10.02"_s);
    QCOMPARE(m_table->view()->currentIndex(), model().index(1, Model::colS1));
    QVERIFY(!m_table->view()->isEditing());

    // Tab stores and goes on to the next editable cell of the row, still typing.
    type(u"9.98"_s);
    key(Qt::Key_Tab);
    QCOMPARE(sample(1, Model::colS1), u"9.98"_s);
    QCOMPARE(m_table->view()->currentIndex(), model().index(1, Model::colS2));
    type(u"10.01"_s);
    // Backtab commits S2 in the same way and goes back to S1 of the row.
    key(Qt::Key_Backtab);
    QCOMPARE(sample(1, Model::colS2), u"10.01"_s);
    QCOMPARE(m_table->view()->currentIndex(), model().index(1, Model::colS1));

    // Escape drops what was typed.
    key(Qt::Key_Escape);
    setCurrent(1, Model::colS3);
    type(u"77"_s);
    key(Qt::Key_Escape);
    QCOMPARE(sample(1, Model::colS3), QString());
    QVERIFY(!m_table->view()->isEditing());

    // Arrow keys move the cell; F2 edits the cell where it is.
    key(Qt::Key_Up);
    QCOMPARE(m_table->view()->currentIndex(), model().index(0, Model::colS3));
    key(Qt::Key_F2);
    type(u"10.05"_s);
    key(Qt::Key_Return);
    QCOMPARE(sample(0, Model::colS3), u"10.05"_s);
    QCOMPARE(balloons().state().at(0).id, placed.at(0).id);
}

void TestInspectionTable::searchAndReset()
{
    // With balloons numbered 1 to 12, only balloon 12 contains "12", which is why a single row is
    // left.
    for (int i = 0; i < 12; ++i)
        place(0.05 * (i + 1), 0.5);
    auto *reset = m_table->findChild<QPushButton *>(u"resetFilters"_s);
    QVERIFY(!reset->isVisible());
    // keyClicks sends real key events, so the search reaches the provider's state without emitting
    // any signal by hand.
    QTest::keyClicks(m_table->searchField(), u"12"_s);
    QCOMPARE(m_providers->tableProvider().state().search, u"12"_s);
    QCOMPARE(model().rowCount(), 1);
    QVERIFY(reset->isVisible());
    // The status filter is set on the provider directly. Every balloon is still pending, so
    // filtering on "fail" leaves no rows.
    m_providers->tableProvider().setFilter(std::nullopt, u"fail"_s);
    QCOMPARE(model().rowCount(), 0);
    // Reset clears both the search text and the status filter, bringing all 12 rows back.
    QTest::mouseClick(reset, Qt::LeftButton);
    QCOMPARE(model().rowCount(), 12);
    QVERIFY(m_table->searchField()->text().isEmpty());
    QVERIFY(!m_providers->tableProvider().state().isNarrowed());
}

void TestInspectionTable::rowTapLocatesExceptOnControls()
{
    place(0.1, 0.5);
    const Balloon second = place(0.2, 0.5);
    // locateRequested carries the Balloon whose row was clicked.
    QSignalSpy spy(m_table, &InspectionTable::locateRequested);
    click(1, Model::colZone);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<Balloon>().id, second.id);
    // The check column only selects, so the spy count stays at 1.
    click(1, Model::colCheck);
    QCOMPARE(spy.count(), 1);
    // A sign-off toggle inverts instead of locating.
    const QRect cell = m_table->view()->visualRect(model().index(1, Model::colSignOff));
    QTest::mouseClick(m_table->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(spy.count(), 1);
    QVERIFY(balloons().state().at(1).inspectionData->signOffQE);
}

void TestInspectionTable::toolbarDeleteIsOneUndoStep()
{
    const Balloon first = place(0.1, 0.5);
    place(0.2, 0.5);
    place(0.3, 0.5);
    click(0, Model::colCheck);
    click(2, Model::colCheck);
    // Two of the three balloons are checked and deleted together with the toolbar button.
    QTest::mouseClick(
        m_table->findChild<QPushButton *>(u"deleteSelectionButton"_s), Qt::LeftButton);
    QCOMPARE(balloons().state().size(), 1);
    QVERIFY(m_table->selection().isEmpty());
    // One undo brings back both deleted balloons, which shows the delete was a single step.
    balloons().undo();
    QCOMPARE(balloons().state().size(), 3);
    QCOMPARE(model().rowCount(), 3);
    // The next undo reverses the third placement, which leaves the first two balloons with the
    // first one unchanged.
    balloons().undo();
    QCOMPARE(balloons().state().size(), 2);
    QCOMPARE(balloons().state().first().id, first.id);
}

void TestInspectionTable::typedResultsAreUndoneBeforeBalloons()
{
    place(0.1, 0.5);
    place(0.2, 0.5);
    setCurrent(0, Model::colS1);
    // Tab commits S1 and moves to S2, and Return commits S2, so the edits make two undo steps.
    type(u"10.02"_s);
    key(Qt::Key_Tab);
    type(u"10.04"_s);
    key(Qt::Key_Return);

    // Each committed cell is one step; the balloons stay until their own steps come.
    balloons().undo();
    QCOMPARE(model().rowCount(), 2);
    QCOMPARE(Model::cellText(model().balloonAt(0), Model::colS1), u"10.02"_s);
    QCOMPARE(Model::cellText(model().balloonAt(0), Model::colS2), QString());
    balloons().undo();
    QCOMPARE(Model::cellText(model().balloonAt(0), Model::colS1), QString());
    // Undoing results never removes a balloon: the database still holds both.
    QCOMPARE(m_db->getBalloonsForDrawing(drawingId).size(), 2);
    QCOMPARE(
        Model::cellText(m_db->getBalloonsForDrawing(drawingId).first(), Model::colS1), QString());
    // Two redos replay both commits, and S2 is saved again.
    balloons().redo();
    balloons().redo();
    QCOMPARE(Model::cellText(model().balloonAt(0), Model::colS2), u"10.04"_s);
    QCOMPARE(
        Model::cellText(m_db->getBalloonsForDrawing(drawingId).first(), Model::colS2), u"10.04"_s);
}

void TestInspectionTable::contradictingStatusIsConfirmed()
{
    const Balloon b = place();
    // The limits are 12.40 to 12.60. S1 at 12.51 lies inside, and S3 at 12.62 lies above, so PASS
    // contradicts the measurements.
    balloons().updateInspection(b.inspectionData->copyWith({.upperLimit = u"12.60"_s,
        .lowerLimit = u"12.40"_s,
        .supplier1 = u"12.51"_s,
        .supplier3 = u"12.62"_s}));
    QStringList asked;
    bool answer = false;
    // The stub records every question and answers with the current value of answer, which starts
    // false.
    m_table->setStatusConfirm([&](QWidget *, const QString &question) {
        asked.append(question);
        return answer;
    });

    model().commitStatus(0, InspectionStatus::pass);
    QCOMPARE(
        asked, QStringList {u"S3 12.62 is above the upper limit 12.60. Mark as PASS anyway?"_s});
    // Refusing the question leaves the stored status as it was, which is pending.
    QCOMPARE(recordOf(b.id)->status, InspectionStatus::pending);
    answer = true;
    model().commitStatus(0, InspectionStatus::pass);
    QCOMPARE(recordOf(b.id)->status, InspectionStatus::pass);
    // What the measurements say needs no question; nor do N/A and pending.
    asked.clear();
    // FAIL agrees with S3 being out of limits, and N/A needs no check, so neither one asks.
    model().commitStatus(0, InspectionStatus::fail);
    model().commitStatus(0, InspectionStatus::na);
    QVERIFY(asked.isEmpty());
    QCOMPARE(recordOf(b.id)->status, InspectionStatus::na);
}

void TestInspectionTable::measuredResultIsProposed()
{
    const Balloon b = place();
    // S1 at 10.1 lies between 9.5 and 10.5, so the model proposes PASS and says so in the status
    // tooltip.
    balloons().updateInspection(b.inspectionData->copyWith(
        {.upperLimit = u"10.5"_s, .lowerLimit = u"9.5"_s, .supplier1 = u"10.1"_s}));
    QCOMPARE(model().proposedStatus(0), std::optional(InspectionStatus::pass));
    QCOMPARE(model().data(model().index(0, Model::colStatus), Qt::ToolTipRole).toString(),
        u"Measured: PASS (Ctrl+Enter accepts)"_s);
    // Ctrl+Enter on the row accepts it; then there is nothing left to propose.
    setCurrent(0, Model::colS2);
    key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(recordOf(b.id)->status, InspectionStatus::pass);
    QCOMPARE(model().proposedStatus(0), std::nullopt);
    // One undo takes the accepted result back.
    balloons().undo();
    QCOMPARE(recordOf(b.id)->status, InspectionStatus::pending);

    // Enter on the last sample opens the status menu with the measured result chosen; Enter
    // there accepts it.
    setCurrent(0, Model::colS5);
    // S5 at 10.6 is above 10.5, so the measured result turns into FAIL.
    type(u"10.6"_s);
    key(Qt::Key_Return);
    QCOMPARE(m_table->view()->currentIndex(), model().index(0, Model::colStatus));
    QMenu *menu = nullptr;
    // QTRY_VERIFY polls until the status menu is the active popup, since it only appears after the
    // event loop runs.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QVERIFY(menu->activeAction());
    QCOMPARE(menu->activeAction()->text(), u"Use measured result: FAIL"_s);
    // Triggering the action stores the result. The menu is then closed so that no popup lingers
    // into the next test.
    menu->activeAction()->trigger();
    menu->close();
    QCOMPARE(recordOf(b.id)->status, InspectionStatus::fail);
}

void TestInspectionTable::limitsFollowTolerancesAndStaleOnesAreFixed()
{
    const Balloon b = place();
    // Stored before limits followed tolerances: .234 +.010 with the limit of +.008.
    m_db->upsertInspection(b.inspectionData->copyWith({.tolerancePlus = u"+.010"_s,
        .toleranceMinus = u"-.008"_s,
        .nominalValue = u".234"_s,
        .upperLimit = u"0.242"_s,
        .lowerLimit = u"0.226"_s}));
    // load() picks up the change made behind the notifier.
    balloons().load();
    auto *fix = m_table->findChild<QPushButton *>(u"fixLimitsButton"_s);
    QVERIFY(fix->isVisible());
    // The count is the number of balloons with stale limits, here 1.
    QCOMPARE(fix->text(), u"Fix Limits (1)"_s);
    QCOMPARE(model().data(model().index(0, Model::colMax), Qt::ToolTipRole).toString(),
        Model::staleLimitsText());
    QTest::mouseClick(fix, Qt::LeftButton);
    // After the fix, the upper limit is rebuilt from nominal plus tolerance. With nothing stale
    // left, the button hides.
    QCOMPARE(recordOf(b.id)->upperLimit, u"0.244"_s);
    QVERIFY(!fix->isVisible());

    // A nominal typed into the table keeps the tolerances and moves the limits, as one step.
    setCurrent(0, Model::colNominal);
    // The new nominal is .250, so the limits become .250+.010=0.260 and .250-.008=0.242.
    type(u".250"_s);
    key(Qt::Key_Return);
    QCOMPARE(recordOf(b.id)->upperLimit, u"0.260"_s);
    QCOMPARE(recordOf(b.id)->lowerLimit, u"0.242"_s);
    QCOMPARE(recordOf(b.id)->tolerancePlus, u"+.010"_s);
    // A single undo brings back both the nominal and the limits it moved.
    balloons().undo();
    QCOMPARE(recordOf(b.id)->nominalValue, u".234"_s);
    QCOMPARE(recordOf(b.id)->upperLimit, u"0.244"_s);
}

void TestInspectionTable::groupEditReportsEverySelectedBalloon()
{
    place(0.1, 0.5);
    place(0.2, 0.5);
    placeWithoutRecord(3);
    // The selection includes the balloon without a record.
    m_table->setSelection(
        {balloons().state().at(0).id, balloons().state().at(1).id, balloons().state().at(2).id});
    // The stub answers only when the dialog is asked for 3 balloons. Any other count returns
    // nullopt and applies nothing.
    m_table->setGroupEditPrompt([](QWidget *, int count) {
        return count == 3 ? std::optional(inspection::GroupEditResult {.method = u"CMM"_s})
                          : std::nullopt;
    });
    QTest::mouseClick(m_table->findChild<QPushButton *>(u"groupEditButton"_s), Qt::LeftButton);
    // The toast counts all 3 selected balloons, but the one without a record is left with no
    // inspection data.
    QCOMPARE(AppToast::current()->title(), u"3 Characteristics Updated"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"Bulk parameters applied successfully"_s);
    QVERIFY(m_table->selection().isEmpty());
    const QList<Balloon> stored = m_db->getBalloonsForDrawing(drawingId);
    QCOMPARE(stored.at(0).inspectionData->measurementMethod, std::optional(u"CMM"_s));
    QCOMPARE(stored.at(1).inspectionData->measurementMethod, std::optional(u"CMM"_s));
    QCOMPARE(stored.at(2).inspectionData, std::nullopt);
}

void TestInspectionTable::columnPresetAndNavigation()
{
    place();
    auto *columns = m_table->findChild<QPushButton *>(u"columnsButton"_s);
    QCOMPARE(columns->text(), u"Columns (27/27)"_s);
    // The stub returns a preset only when all 27 columns are visible, so any other starting state
    // would change nothing.
    m_table->setColumnPrompt([](QWidget *, const QSet<QString> &visible) {
        return visible.size() == 27
            ? std::optional(inspection::presetColumns(u"Dimensions & GD&T"_s))
            : std::nullopt;
    });
    QTest::mouseClick(columns, Qt::LeftButton);
    // The preset shows 13 of the 27 columns: Method is hidden, while GD&T stays shown.
    QCOMPARE(columns->text(), u"Columns (13/27)"_s);
    QCOMPARE(AppToast::current()->title(), u"Columns Updated"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"13 columns displayed in table"_s);
    QVERIFY(m_table->view()->isColumnHidden(Model::colMethod));
    QVERIFY(!m_table->view()->isColumnHidden(Model::colGdt));

    // "S1-S5" glides to 620 whatever columns are shown (clamped to the range), "Dims" back.
    m_table->setVisibleColumns(inspection::allColumnIds());
    m_table->resize(900, 420);
    QTest::mouseClick(m_table->findChild<QToolButton *>(u"scrollToSamples"_s), Qt::LeftButton);
    // The scroll is animated, so QTRY_COMPARE waits for the offset to settle.
    QTRY_COMPARE(m_table->columnOffset(), 620);
    QTest::mouseClick(m_table->findChild<QToolButton *>(u"scrollToDims"_s), Qt::LeftButton);
    QTRY_COMPARE(m_table->columnOffset(), 0);
}

QTEST_MAIN(TestInspectionTable)
#include "tst_inspection_table.moc"
