/*
 * Checks the default keyboard shortcut table: its order, labels and printed names, and which
 * bindings claim a given key press. It then checks that ShortcutsNotifier can swap one binding and
 * go back to the defaults. For matching, one QKeyEvent is offered to every default binding and
 * each action that accepts it is collected. For display names, the undo binding is copied with
 * other keys and modifiers. The notifier test counts changed signals over one update and one
 * reset.
 */
#include "providers/shortcuts_notifier.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

class TestShortcuts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void matching_data();
    void matching();
    void displayName_data();
    void displayName();
    void updateAndReset();
};

// The order of the defaults is part of what is checked, because other code refers to bindings by
// position. A table built empty must give the same list and the same redo_alt binding.
void TestShortcuts::defaults()
{
    const KeyboardShortcuts table = KeyboardShortcuts::defaults();
    QStringList rows;
    for (const ShortcutKey &k : table.all())
        rows.append(k.action + u'|' + k.label + u'|' + k.displayName());
    QCOMPARE(rows,
        (QStringList {
            u"delete|Delete balloon|Delete"_s,
            u"undo|Undo|Ctrl + Z"_s,
            u"redo|Redo|Ctrl + Y"_s,
            u"redo_alt|Redo (alt)|Ctrl + Shift + Z"_s,
            u"escape|Deselect / Select tool|Esc"_s,
            u"toggle_shape|Cycle Balloon Shape (Box/Circle)|Ctrl + S"_s,
            u"quick_position|Position & Renumber Dialog|Ctrl + P"_s,
            u"export_excel|Export AS9102 Excel Report|Ctrl + E"_s,
            u"export_pdf|Print & PDF Export|Ctrl + Shift + P"_s,
            u"tool_select|Select / Pointer Tool|V"_s,
            u"tool_balloon|Add Balloon Tool|B"_s,
            u"tool_scan|Scan Region (AI OCR) Tool|R"_s,
            u"tool_arrow|Arrow Annotation Tool|A"_s,
            u"tool_text|Text Annotation Tool|T"_s,
            u"tool_highlight|Highlight Area Tool|H"_s,
        }));
    // An empty table answers with the defaults.
    QCOMPARE(KeyboardShortcuts().all(), table.all());
    QCOMPARE(KeyboardShortcuts().redoAlt(), table.redoAlt());
}

// Shift is compared exactly but Alt is not. So Ctrl+Alt+Z is still undo, Shift+R matches nothing,
// and Ctrl+Shift+Z is redo_alt only, not undo as well.
void TestShortcuts::matching_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("matched");

    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << QStringList {u"undo"_s};
    QTest::newRow("Ctrl+Shift+Z is only redo_alt")
        << int(Qt::Key_Z) << (Qt::ControlModifier | Qt::ShiftModifier)
        << QStringList {u"redo_alt"_s};
    QTest::newRow("Z alone") << int(Qt::Key_Z) << Qt::KeyboardModifiers() << QStringList {};
    QTest::newRow("Alt is not looked at")
        << int(Qt::Key_Z) << (Qt::ControlModifier | Qt::AltModifier) << QStringList {u"undo"_s};
    QTest::newRow("Ctrl+P and Ctrl+Shift+P")
        << int(Qt::Key_P) << (Qt::ControlModifier | Qt::ShiftModifier)
        << QStringList {u"export_pdf"_s};
    QTest::newRow("R") << int(Qt::Key_R) << Qt::KeyboardModifiers() << QStringList {u"tool_scan"_s};
    QTest::newRow("Shift+R") << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                             << QStringList {};
}

void TestShortcuts::matching()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, matched);

    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QStringList got;
    // Every matching action is collected, not just the first, so two bindings that claim one key
    // would both show up.
    for (const ShortcutKey &binding : KeyboardShortcuts::defaults().all()) {
        if (binding.matches(event))
            got.append(binding.action);
    }
    QCOMPARE(got, matched);
}

// Keys outside the defaults get names as well, such as Backspace, Q and F5. Ctrl is printed before
// Shift, each followed by " + ".
void TestShortcuts::displayName_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("name");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << false << false << u"Backspace"_s;
    QTest::newRow("Ctrl+Shift+Delete")
        << int(Qt::Key_Delete) << true << true << u"Ctrl + Shift + Delete"_s;
    QTest::newRow("other letter") << int(Qt::Key_Q) << false << false << u"Q"_s;
    QTest::newRow("platform label") << int(Qt::Key_F5) << true << false << u"Ctrl + F5"_s;
}

void TestShortcuts::displayName()
{
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(bool, shift);
    QFETCH(QString, name);
    // copyWith changes only the key and the modifiers; the action and label stay those of undo.
    const ShortcutKey binding = KeyboardShortcuts::defaults().undo().copyWith(ctrl, key, shift);
    QCOMPARE(binding.displayName(), name);
    QCOMPARE(binding.action, u"undo"_s);
    QCOMPARE(binding.label, u"Undo"_s);
}

// update finds the binding by its action name and moves the scan tool from R to Q; reset puts back
// the defaults. Each call emits changed once, which gives the count of two.
void TestShortcuts::updateAndReset()
{
    ShortcutsNotifier notifier;
    QSignalSpy changed(&notifier, &ShortcutsNotifier::changed);
    const KeyboardShortcuts defaults = notifier.state();

    const ShortcutKey scanOnQ = defaults.scanTool().copyWith(false, Qt::Key_Q, false);
    notifier.update(KeyboardShortcuts::toolScanAction(), scanOnQ);
    QCOMPARE(notifier.state().scanTool(), scanOnQ);
    // Index 11 is tool_scan in the default order, so the new binding keeps the old one's place.
    QCOMPARE(notifier.state().all().at(11).displayName(), u"Q"_s); // keeps its place in the list
    // R no longer belongs to any action, so the viewer's fixed R key is free to act.
    for (const ShortcutKey &binding : notifier.state().all())
        QVERIFY(!binding.matches(Qt::Key_R, false, false));

    notifier.reset();
    QCOMPARE(notifier.state(), defaults);
    QCOMPARE(changed.count(), 2);
}

QTEST_GUILESS_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
