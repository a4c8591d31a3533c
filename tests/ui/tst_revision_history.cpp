/*
 * Tests the revision history dialog and its New Revision dialog by driving the real widgets. The
 * clock is pinned to kNow, so an entry added without a picked date gets a known value. Stored
 * revisions are oldest first, while the dialog's working copy and its timeline rows are newest
 * first. Saving passes the whole drawing to the callback given to the dialog, with the list turned
 * back to oldest first. The modal New Revision dialog blocks the click that opens it, so
 * answerNewRevision queues its answer on the event loop before the test clicks.
 */
#include "common/clock.h"
#include "common/error.h"
#include "database/database_service.h"
#include "providers/drawings_notifier.h"
#include "widgets/app_toast.h"
#include "widgets/progress_ring.h"
#include "widgets/revisions/new_revision_dialog.h"
#include "widgets/revisions/revision_history_dialog.h"
#include "widgets/revisions/revision_timeline_row.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// A single fixed moment used both as the clock source and as the date of every helper entry, so
// "dated now" checks can compare for exact equality.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 30));

// An entry dated kNow with author "QA"; only the rev name and the optional description vary
// between tests.
RevisionEntry rev(const QString &name, const QString &description = {})
{
    return {.rev = name, .description = description, .date = kNow, .author = u"QA"_s};
}

// Every field is fixed except the revisions, so two calls with the same list give equal drawings;
// the save test relies on this to show the rest of the drawing comes back unchanged.
Drawing drawingWith(const QList<RevisionEntry> &revisions)
{
    return {.id = u"d1"_s,
        .projectId = u"p1"_s,
        .name = u"housing.pdf"_s,
        .filePath = u"/tmp/housing.pdf"_s,
        .pageCount = 2,
        .importedAt = kNow,
        .revisions = revisions};
}

// Rev names in the list's own order, so one comparison checks both membership and ordering.
QStringList revsOf(const QList<RevisionEntry> &entries)
{
    QStringList revs;
    for (const RevisionEntry &entry : entries)
        revs.append(entry.rev);
    return revs;
}

// Fills in and answers the "New Revision" dialog once it is shown.
void answerNewRevision(const QString &rev, const QString &author, const QString &description,
    std::optional<QDate> date, bool add)
{
    // The zero-delay timer runs this only once the event loop turns, which happens inside the
    // modal dialog's own loop after the test's click. If no New Revision dialog is active yet, it
    // queues itself again and retries on the next pass instead of failing.
    QTimer::singleShot(0, qApp, [=] {
        auto *dialog = qobject_cast<NewRevisionDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerNewRevision(rev, author, description, date, add);
            return;
        }
        // The typed text keeps its surrounding spaces, so the adding test can check that the
        // dialog trims rev, author and description itself.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(u"revField"_s), rev);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(u"authorField"_s), author);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(u"descriptionField"_s), description);
        // Without a date the field keeps its default, which the datePicker test shows is the
        // clock's day.
        if (date)
            dialog->findChild<QDateEdit *>(u"dateField"_s)->setDate(*date);
        dialog->findChild<QPushButton *>(add ? u"addButton"_s : u"cancelButton"_s)->click();
    });
}

} // namespace

// Each test builds its own dialog. m_saved collects every drawing handed to the save callback, so
// a test can check both whether a save happened and what it carried.
class TestRevisionHistory final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newestFirstAndStoredOldestFirst();
    void addingPutsTheEntryOnTop();
    void blankRevOrCancelChangesNothing_data();
    void blankRevOrCancelChangesNothing();
    void cancelDiscardsEverything();
    void deleteRemovesAtOnce();
    void countText_data();
    void countText();
    void emptyHistory();
    void colorsRepeatEveryEight();
    void demoDrawingSaveStoresNothing();
    void failedSaveKeepsTheDialog();
    void datePicker();

private:
    std::unique_ptr<RevisionHistoryDialog> open(const Drawing &drawing);
    QList<Drawing> m_saved;
};

// Pinning the clock makes an entry added without a date equal kNow, and sets the date editor's
// default day.
void TestRevisionHistory::init()
{
    m_saved.clear();
    Clock::setSource([] { return kNow; });
}

void TestRevisionHistory::cleanup()
{
    Clock::setSource({});
}

// The callback only records the drawing and never throws, so a save through this helper always
// succeeds and closes the dialog.
std::unique_ptr<RevisionHistoryDialog> TestRevisionHistory::open(const Drawing &drawing)
{
    auto dialog = std::make_unique<RevisionHistoryDialog>(
        drawing, [this](const Drawing &changed) { m_saved.append(changed); });
    dialog->show();
    return dialog;
}

// Stored oldest first as R1, R2, R3; the working copy and the description labels must both come
// out reversed.
void TestRevisionHistory::newestFirstAndStoredOldestFirst()
{
    const QList<RevisionEntry> stored {
        rev(u"R1"_s, u"first"_s), rev(u"R2"_s, u"second"_s), rev(u"R3"_s, u"third"_s)};
    auto dialog = open(drawingWith(stored));
    QCOMPARE(revsOf(dialog->workingCopy()), (QStringList {u"R3"_s, u"R2"_s, u"R1"_s}));
    QStringList shown;
    for (const auto *label : dialog->findChildren<QLabel *>(u"revisionDescription"_s))
        shown.append(label->text());
    QCOMPARE(shown, (QStringList {u"third"_s, u"second"_s, u"first"_s}));
    QCOMPARE(dialog->findChild<QLabel *>(u"revisionCount"_s)->text(), u"3 revisions"_s);

    QTest::mouseClick(dialog->findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
    QCOMPARE(m_saved.size(), 1);
    // Saved without changes: the same list in the same order, the rest of the drawing as it was.
    QCOMPARE(m_saved.first(), drawingWith(stored));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
}

void TestRevisionHistory::addingPutsTheEntryOnTop()
{
    auto dialog = open(drawingWith({rev(u"001"_s)}));
    // Queued before the click: the click opens the modal dialog, and the queued answer fills it in
    // from inside that dialog's loop.
    answerNewRevision(u"  002 "_s, u" Ann Lee "_s, u"  Hole moved "_s, QDate(2024, 12, 24), true);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"addRevisionButton"_s), Qt::LeftButton);
    const RevisionEntry top = dialog->workingCopy().first();
    QCOMPARE(top.rev, u"002"_s);
    QCOMPARE(top.author, u"Ann Lee"_s);
    QCOMPARE(top.description, u"Hole moved"_s);
    // A picked date becomes midnight of that day.
    QCOMPARE(top.date, QDateTime(QDate(2024, 12, 24), QTime(0, 0)));
    QCOMPARE(dialog->findChild<QLabel *>(u"revisionCount"_s)->text(), u"2 revisions"_s);

    // Without a picked date the entry is dated now; without an author it shows "Unknown".
    answerNewRevision(u"003"_s, {}, {}, std::nullopt, true);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"addRevisionButton"_s), Qt::LeftButton);
    QCOMPARE(dialog->workingCopy().first().date, kNow);
    // The rows are rebuilt after the change rather than at once, so the count is polled until all
    // three appear.
    QTRY_COMPARE(dialog->findChildren<RevisionTimelineRow *>().size(), 3);
    QCOMPARE(dialog->findChild<QLabel *>(u"revisionAuthor"_s)->text(), u"Unknown"_s);
    QCOMPARE(dialog->findChild<QLabel *>(u"revisionDescription"_s)->text(), u"(no description)"_s);
    QCOMPARE(dialog->findChild<QLabel *>(u"revisionDate"_s)->text(), u"05-03-2025"_s);

    dialog->save();
    // The newest-first working copy 003, 002, 001 is saved in reverse, oldest first.
    QCOMPARE(revsOf(m_saved.first().revisions), (QStringList {u"001"_s, u"002"_s, u"003"_s}));
}

void TestRevisionHistory::blankRevOrCancelChangesNothing_data()
{
    QTest::addColumn<QString>("rev");
    QTest::addColumn<bool>("add");
    QTest::newRow("empty rev") << QString() << true;
    QTest::newRow("blank rev") << u"   "_s << true;
    QTest::newRow("cancelled") << u"004"_s << false;
}

void TestRevisionHistory::blankRevOrCancelChangesNothing()
{
    QFETCH(QString, rev);
    QFETCH(bool, add);
    // The rev parameter shadows the helper function, so the global one is named explicitly.
    auto dialog = open(drawingWith({::rev(u"001"_s)}));
    answerNewRevision(rev, u"Ann"_s, u"something"_s, std::nullopt, add);
    // Called directly instead of clicking. Empty and all-space revs are refused, and Cancel adds
    // nothing, so the list stays at the single stored entry.
    dialog->openNewRevision();
    QCOMPARE(revsOf(dialog->workingCopy()), QStringList {u"001"_s});
}

// A real database and notifier sit behind the callback, so the test proves Cancel skips the
// callback and also leaves the stored row untouched.
void TestRevisionHistory::cancelDiscardsEverything()
{
    QTemporaryDir dir;
    DatabaseService db(dir.filePath(u"t.db"_s));
    db.insertProject({.id = u"p1"_s, .name = u"P"_s, .createdAt = kNow, .updatedAt = kNow});
    const Drawing drawing = drawingWith({rev(u"R1"_s), rev(u"R2"_s)});
    db.insertDrawing(drawing);
    DrawingsNotifier drawings(db, u"p1"_s);
    bool saved = false;
    RevisionHistoryDialog dialog(drawing, [&](const Drawing &changed) {
        saved = true;
        drawings.updateDrawing(changed);
    });
    dialog.show();
    QVERIFY(dialog.addEntry(rev(u"R3"_s)));
    // The index refers to the newest-first working copy, which at this point holds R3, R2, R1.
    dialog.removeEntry(2);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
    QVERIFY(!saved);
    QCOMPARE(db.getDrawingsForProject(u"p1"_s).first().revisions, drawing.revisions);
}

void TestRevisionHistory::deleteRemovesAtOnce()
{
    auto dialog = open(drawingWith({rev(u"R1"_s), rev(u"R2"_s), rev(u"R3"_s)}));
    // Rows follow the working copy's newest-first order, so index 1 is R2.
    const auto rows = dialog->findChildren<RevisionTimelineRow *>();
    QCOMPARE(rows.size(), 3);
    // The middle row: R2.
    QTest::mouseClick(
        rows.at(1)->findChild<QAbstractButton *>(u"deleteRevisionButton"_s), Qt::LeftButton);
    // Deleting takes effect at once with no confirmation, yet nothing is saved until Save.
    QCOMPARE(revsOf(dialog->workingCopy()), (QStringList {u"R3"_s, u"R1"_s}));
    QCOMPARE(dialog->findChild<QLabel *>(u"revisionCount"_s)->text(), u"2 revisions"_s);
    QTRY_COMPARE(dialog->findChildren<RevisionTimelineRow *>().size(), 2);
    QVERIFY(m_saved.isEmpty());
}

void TestRevisionHistory::countText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // Only a count of exactly one takes the singular word; zero uses the plural.
    QTest::newRow("none") << 0 << u"0 revisions"_s;
    QTest::newRow("one") << 1 << u"1 revision"_s;
    QTest::newRow("two") << 2 << u"2 revisions"_s;
    QTest::newRow("eleven") << 11 << u"11 revisions"_s;
}

void TestRevisionHistory::countText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QList<RevisionEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append(rev(QString::number(i)));
    auto dialog = open(drawingWith(entries));
    QCOMPARE(dialog->findChild<QLabel *>(u"revisionCount"_s)->text(), text);
}

void TestRevisionHistory::emptyHistory()
{
    auto dialog = open(drawingWith({}));
    QVERIFY(dialog->findChild<QWidget *>(u"emptyHistory"_s)->isVisible());
    QCOMPARE(dialog->findChild<QLabel *>(u"emptyHistoryText"_s)->text(),
        u"No revisions yet.\nTap + to add the first one."_s);
    QVERIFY(dialog->findChildren<RevisionTimelineRow *>().isEmpty());
    dialog->save();
    // An empty history still saves, handing the callback an empty list.
    QCOMPARE(m_saved.first().revisions, QList<RevisionEntry>());
}

void TestRevisionHistory::colorsRepeatEveryEight()
{
    QList<RevisionEntry> entries;
    // Nine entries take the colour cycle one step past its end, so row 8 must repeat row 0.
    for (int i = 0; i < 9; ++i)
        entries.append(rev(QString::number(i)));
    auto dialog = open(drawingWith(entries));
    const auto rows = dialog->findChildren<RevisionTimelineRow *>();
    QCOMPARE(rows.size(), 9);
    QCOMPARE(rows.at(0)->color(), QColor::fromRgba(0xFF1565C0));
    QCOMPARE(rows.at(7)->color(), QColor::fromRgba(0xFFF57F17));
    QCOMPARE(rows.at(8)->color(), rows.at(0)->color());
}

void TestRevisionHistory::demoDrawingSaveStoresNothing()
{
    QTemporaryDir dir;
    DatabaseService db(dir.filePath(u"t.db"_s));
    db.insertProject({.id = u"p1"_s, .name = u"P"_s, .createdAt = kNow, .updatedAt = kNow});
    DrawingsNotifier drawings(db, u"p1"_s);
    // This drawing was never inserted, and its id begins with "demo_".
    const Drawing demo {.id = u"demo_p1"_s,
        .projectId = u"p1"_s,
        .name = u"Demo — Bracket Assembly"_s,
        .type = DrawingType::png,
        .pageCount = 1,
        .importedAt = kNow};
    RevisionHistoryDialog dialog(
        demo, [&](const Drawing &changed) { drawings.updateDrawing(changed); });
    dialog.show();
    dialog.addEntry(rev(u"A"_s));
    dialog.save();
    // The dialog still closes as accepted, but neither the database nor the notifier gains a
    // drawing.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(db.getDrawingsForProject(u"p1"_s).isEmpty());
    QVERIFY(drawings.state().isEmpty());
}

void TestRevisionHistory::failedSaveKeepsTheDialog()
{
    // The window the dialog belongs to, where its toasts appear.
    QWidget window;
    // Toasts from the dialog are placed on this window, so one is visible for the checks below.
    AppToast::setOverlayLayer(&window);
    window.resize(800, 600);
    window.show();
    int attempts = 0;
    RevisionHistoryDialog dialog(
        drawingWith({rev(u"R1"_s)}),
        [&](const Drawing &) {
            ++attempts;
            // Every attempt fails, so the dialog must undo its busy state after each one.
            throw Error(u"database is locked"_s);
        },
        &window);
    dialog.show();
    dialog.addEntry(rev(u"R2"_s));
    auto *save = dialog.findChild<QPushButton *>(u"saveButton"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(attempts, 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isSaving());
    QVERIFY(save->isEnabled());
    QVERIFY(!dialog.findChild<ProgressRing *>(u"saveProgress"_s)->isVisible());
    // The working copy keeps the unsaved entry on top after the failure, so nothing typed is lost.
    QCOMPARE(revsOf(dialog.workingCopy()), (QStringList {u"R2"_s, u"R1"_s}));
    QVERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->title(), u"Operation Failed"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"database is locked"_s);
    // And it can be tried again.
    QTest::mouseClick(save, Qt::LeftButton);
    // The button is enabled again and the callback runs a second time.
    QCOMPARE(attempts, 2);
}

void TestRevisionHistory::datePicker()
{
    // Built without a parent and never shown, so only the initial widget state and its clamping
    // are checked.
    NewRevisionDialog dialog;
    auto *date = dialog.findChild<QDateEdit *>(u"dateField"_s);
    QVERIFY(date->calendarPopup());
    QCOMPARE(date->minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(date->maximumDate(), QDate(2100, 1, 1));
    QCOMPARE(date->date(), kNow.date());
    // The editor shows the day first, with slashes.
    QCOMPARE(date->text(), u"05/03/2025"_s);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"revField"_s)->placeholderText(), u"005"_s);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"revField"_s)->width(), 80);
    // Dates outside the range cannot be chosen.
    date->setDate(QDate(1999, 6, 1));
    // Out-of-range dates are clamped to the nearest bound instead of being refused.
    QCOMPARE(date->date(), QDate(2000, 1, 1));
    date->setDate(QDate(2150, 6, 1));
    QCOMPARE(date->date(), QDate(2100, 1, 1));
    // The entry takes the clamped day at midnight.
    QCOMPARE(dialog.entry().date, QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
}

QTEST_MAIN(TestRevisionHistory)
#include "tst_revision_history.moc"
