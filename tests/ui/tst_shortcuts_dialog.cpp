/*
 * Drives the keyboard shortcuts dialog the way a user would and checks what it stores and shows.
 * Each test gets a new ShortcutsNotifier and a dialog built on it, shown and active so that clicks
 * and key presses reach real focus. Clicking a badge starts recording for its action, and the key
 * presses that follow go to whichever widget has focus. Tests then read the notifier's state and
 * compare it with the badge text and the dialog's recording action. They also cover reset to
 * defaults, handing recording from one badge to another, and closing the dialog with Done.
 */
#include "providers/shortcuts_notifier.h"
#include "widgets/viewer/keyboard_shortcuts_dialog.h"
#include "widgets/viewer/shortcut_badge.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// One key press to send while a badge records: a Qt key code and the modifiers held with it.
struct KeyPress
{
    int key = 0;
    Qt::KeyboardModifiers modifiers = {};
};

} // namespace

// Registers KeyPress with the meta-type system so that QList<KeyPress> can be a data column in
// recording_data.
Q_DECLARE_METATYPE(KeyPress)

class TestShortcutsDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void recording_data();
    void recording();
    void anotherBadgeTakesOverTheRecording();
    void resetDefaultsEndsRecordingAndRestoresAll();
    void badgesShowTheBindings();

private:
    // Clicks an action's badge and checks that the recording badge took the keyboard focus.
    ShortcutBadge *startRecording(const QString &action);

    // Created in init and destroyed in cleanup, so each test starts from the default bindings.
    std::unique_ptr<ShortcutsNotifier> m_shortcuts;
    std::unique_ptr<KeyboardShortcutsDialog> m_dialog;
};

void TestShortcutsDialog::init()
{
    // The notifier comes first because the dialog is built from it.
    m_shortcuts = std::make_unique<ShortcutsNotifier>();
    m_dialog = std::make_unique<KeyboardShortcutsDialog>(*m_shortcuts);
    m_dialog->show();
    m_dialog->activateWindow();
    // Clicks and key clicks depend on an active window and focus, so the test fails here if
    // activation never happens.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void TestShortcutsDialog::cleanup()
{
    // The dialog goes first, so it never outlives the notifier it was built from.
    m_dialog.reset();
    m_shortcuts.reset();
}

ShortcutBadge *TestShortcutsDialog::startRecording(const QString &action)
{
    // Returns null for an action that has no badge, so callers can QVERIFY the result.
    ShortcutBadge *badge = m_dialog->badge(action);
    if (!badge)
        return nullptr;
    QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
    // Both checks matter: a badge that records without focus would not see the keys the tests send
    // to the focus widget.
    if (!badge->isRecording() || QApplication::focusWidget() != badge)
        return nullptr;
    return badge;
}

void TestShortcutsDialog::recording_data()
{
    QTest::addColumn<QString>("action");
    // Keys sent in order after recording starts; the other columns are the binding expected
    // afterwards.
    QTest::addColumn<QList<KeyPress>>("presses");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("stillRecording");

    QTest::newRow("plain letter") << u"tool_scan"_s << QList<KeyPress> {{Qt::Key_Q, {}}}
                                  << int(Qt::Key_Q) << false << false << false;
    QTest::newRow("ctrl and shift kept")
        << u"undo"_s << QList<KeyPress> {{Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier}}
        << int(Qt::Key_U) << true << true << false;
    QTest::newRow("alt dropped") << u"tool_scan"_s << QList<KeyPress> {{Qt::Key_Q, Qt::AltModifier}}
                                 << int(Qt::Key_Q) << false << false << false;
    // Escape leaves tool_scan on R, the binding shown after a reset to defaults.
    QTest::newRow("escape cancels") << u"tool_scan"_s << QList<KeyPress> {{Qt::Key_Escape, {}}}
                                    << int(Qt::Key_R) << false << false << false;
    // Ctrl, Shift and Alt sent alone change nothing: export_pdf keeps Ctrl + Shift + P and the
    // badge keeps recording.
    QTest::newRow("modifiers alone ignored")
        << u"export_pdf"_s
        << QList<KeyPress> {{Qt::Key_Control, Qt::ControlModifier},
               {Qt::Key_Shift, Qt::ShiftModifier}, {Qt::Key_Alt, Qt::AltModifier}}
        << int(Qt::Key_P) << true << true << true;
    // A modifier press followed by a key makes the key with its modifier: Ctrl + K, without Shift.
    QTest::newRow("modifier then key") << u"export_pdf"_s
                                       << QList<KeyPress> {{Qt::Key_Control, Qt::ControlModifier},
                                              {Qt::Key_K, Qt::ControlModifier}}
                                       << int(Qt::Key_K) << true << false << false;
    // Keys the dialog would otherwise use itself.
    QTest::newRow("tab") << u"tool_text"_s << QList<KeyPress> {{Qt::Key_Tab, {}}}
                         << int(Qt::Key_Tab) << false << false << false;
    QTest::newRow("return") << u"tool_text"_s << QList<KeyPress> {{Qt::Key_Return, {}}}
                            << int(Qt::Key_Return) << false << false << false;
}

void TestShortcutsDialog::recording()
{
    QFETCH(QString, action);
    QFETCH(QList<KeyPress>, presses);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(bool, shift);
    QFETCH(bool, stillRecording);

    ShortcutBadge *badge = startRecording(action);
    QVERIFY(badge);
    QCOMPARE(m_dialog->recordingAction(), action);
    for (const KeyPress &press : presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press.key), press.modifiers);

    // Finds the action's binding in the full table, so a row also fails when the action is
    // missing.
    const QList<ShortcutKey> all = m_shortcuts->state().all();
    const auto binding = std::find_if(
        all.cbegin(), all.cend(), [&](const ShortcutKey &k) { return k.action == action; });
    QVERIFY(binding != all.cend());
    QCOMPARE(binding->key, key);
    QCOMPARE(binding->ctrl, ctrl);
    QCOMPARE(binding->shift, shift);
    QCOMPARE(badge->isRecording(), stillRecording);
    // The dialog reports no recording action exactly when the badge has stopped recording.
    QCOMPARE(m_dialog->recordingAction().isEmpty(), !stillRecording);
    QCOMPARE(badge->text(), binding->displayName());
    // None of the keys reached the dialog: Escape and Return would have closed it.
    QVERIFY(m_dialog->isVisible());
}

void TestShortcutsDialog::anotherBadgeTakesOverTheRecording()
{
    ShortcutBadge *first = startRecording(u"undo"_s);
    QVERIFY(first);
    ShortcutBadge *second = startRecording(u"tool_arrow"_s);
    QVERIFY(second);
    QVERIFY(!first->isRecording());
    QCOMPARE(m_dialog->recordingAction(), u"tool_arrow"_s);

    // W is recorded for tool_arrow, the second badge, while undo keeps its default.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W);
    QCOMPARE(m_shortcuts->state().arrowTool().key, int(Qt::Key_W));
    QCOMPARE(m_shortcuts->state().undo(), KeyboardShortcuts::defaults().undo());
}

void TestShortcutsDialog::resetDefaultsEndsRecordingAndRestoresAll()
{
    // Changes two bindings through the notifier, not the dialog, and the badge text follows at
    // once.
    m_shortcuts->update(
        u"tool_scan"_s, m_shortcuts->state().scanTool().copyWith(false, Qt::Key_Q, false));
    m_shortcuts->update(
        u"delete"_s, m_shortcuts->state().deleteBalloon().copyWith(false, Qt::Key_X, true));
    QCOMPARE(m_dialog->badge(u"tool_scan"_s)->text(), u"Q"_s);
    // Recording is started before the reset so that the test can show the button ends it.
    ShortcutBadge *badge = startRecording(u"escape"_s);
    QVERIFY(badge);

    auto *reset = m_dialog->findChild<QPushButton *>(u"resetDefaultsButton"_s);
    QCOMPARE(reset->text(), u"Reset defaults"_s);
    QTest::mouseClick(reset, Qt::LeftButton, {}, reset->rect().center());
    QVERIFY(!badge->isRecording());
    QVERIFY(m_dialog->recordingAction().isEmpty());
    // Reset restores the whole table, not only the two bindings changed above.
    QCOMPARE(m_shortcuts->state().all(), KeyboardShortcuts::defaults().all());
    QCOMPARE(m_dialog->badge(u"tool_scan"_s)->text(), u"R"_s);
    QCOMPARE(m_dialog->badge(u"delete"_s)->text(), u"Delete"_s);
}

void TestShortcutsDialog::badgesShowTheBindings()
{
    QCOMPARE(m_dialog->windowTitle(), u"Keyboard Shortcuts"_s);
    QCOMPARE(m_dialog->badge(u"export_pdf"_s)->text(), u"Ctrl + Shift + P"_s);
    QCOMPARE(m_dialog->badge(u"escape"_s)->text(), u"Esc"_s);
    // Delete has the built-in second key beside its own badge.
    auto *fixed = m_dialog->findChild<QLabel *>(u"fixedDeleteBadge"_s);
    QVERIFY(fixed);
    QCOMPARE(fixed->text(), u"Ctrl + D"_s);
    QCOMPARE(fixed->parentWidget(), m_dialog->badge(u"delete"_s)->parentWidget());
    // Every action of the table has a badge.
    for (const ShortcutKey &binding : KeyboardShortcuts::defaults().all())
        QVERIFY2(m_dialog->badge(binding.action), qPrintable(binding.action));

    auto *done = m_dialog->findChild<QPushButton *>(u"doneButton"_s);
    // Done must hide the dialog and give it the Accepted result.
    QTest::mouseClick(done, Qt::LeftButton, {}, done->rect().center());
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestShortcutsDialog)
#include "tst_shortcuts_dialog.moc"
