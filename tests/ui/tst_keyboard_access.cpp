#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/project_detail_screen.h"
#include "screens/projects_screen.h"
#include "widgets/button_key_activator.h"
#include "widgets/message_dialog.h"
#include "widgets/projects/create_project_dialog.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/projects/settings_dialog.h"
#include "widgets/revisions/revision_history_dialog.h"
#include "widgets/theme_picker_dialog.h"
#include "widgets/viewer/keyboard_shortcuts_dialog.h"
#include "widgets/projects/project_grid_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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

QList<Project> someProjects(int count)
{
    QList<Project> projects;
    for (int i = 0; i < count; ++i)
        projects << makeProject(u"Part %1"_s.arg(i));
    return projects;
}

bool isInteractive(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const CardGridView *>(w);
}

// Interactive widgets on show that assistive technology would announce without a name.
QStringList unnamedControls(QWidget *root)
{
    QStringList unnamed;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisibleTo(root) || !isInteractive(w))
            continue;
        // A scroll bar belongs to its scroll area, which carries the name.
        if (qobject_cast<QAbstractSlider *>(w) && w->parentWidget()
            && w->parentWidget()->objectName().startsWith(u"qt_scrollarea"_s))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className()) + u" '"_s + w->objectName()
                           + u"'"_s;
    }
    return unnamed;
}

} // namespace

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
    void keyboardOnlyFromStartToProject();

private:
    ProjectsScreen *projectsScreen() const;

    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
};

void TestKeyboardAccess::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ButtonKeyActivator::install();
}

void TestKeyboardAccess::init()
{
    m_db = std::make_unique<DatabaseService>(
        m_dir.filePath(u"k%1.db"_s.arg(QDateTime::currentMSecsSinceEpoch())));
    MarkoraApp::Options options;
    options.showSplash = false;
    options.database = m_db.get();
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1200, 800);
    m_app->navigator()->replace(new ProjectsScreen(m_app->context(), std::nullopt), Transition::none);
    m_app->show();
    m_app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_app.get()));
}

void TestKeyboardAccess::cleanup()
{
    m_app.reset();
    m_db.reset();
}

ProjectsScreen *TestKeyboardAccess::projectsScreen() const
{
    return qobject_cast<ProjectsScreen *>(m_app->navigator()->top());
}

void TestKeyboardAccess::arrowsMoveTheCardFocus_data()
{
    // Ten cards in three columns (the grid is 1000 wide): 0 1 2 / 3 4 5 / 6 7 8 / 9.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("focused");
    QTest::newRow("first key lands on the first card") << QList<int>{Qt::Key_Right} << 0;
    QTest::newRow("right, right") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 2;
    QTest::newRow("down a row") << QList<int>{Qt::Key_Home, Qt::Key_Down} << 3;
    QTest::newRow("down stays in the last full row")
        << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 7;
    QTest::newRow("up at the top stays") << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Up} << 1;
    QTest::newRow("left at the start stays") << QList<int>{Qt::Key_Home, Qt::Key_Left} << 0;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << 9;
    QTest::newRow("right at the end stays") << QList<int>{Qt::Key_End, Qt::Key_Right} << 9;
}

void TestKeyboardAccess::arrowsMoveTheCardFocus()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, focused);
    ProjectGridView grid;
    grid.resize(1000, 600);
    grid.setProjects(someProjects(10));
    grid.show();
    QCOMPARE(grid.columnCount(), 3);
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
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Space);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(open.size(), 2);
    QCOMPARE(open.at(0).at(0).value<Project>().name, u"Part 1"_s);
    QCOMPARE(remove.size(), 1);
    QCOMPARE(remove.at(0).at(0).value<Project>().name, u"Part 1"_s);

    // A shorter list keeps the focus on a card that exists.
    grid.setProjects(someProjects(1));
    QCOMPARE(grid.focusedIndex(), 0);
}

void TestKeyboardAccess::gridIsAnAccessibleList()
{
    ProjectGridView grid;
    grid.resize(900, 600);
    QList<Project> projects = someProjects(3);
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
    QCOMPARE(list->childAt(where.center().x(), where.center().y()), second);

    grid.setProjects(someProjects(2));
    QCOMPARE(list->childCount(), 2);
    QCOMPARE(list->child(1)->text(QAccessible::Name), u"Part 1"_s);
}

void TestKeyboardAccess::enterPressesTheFocusedButton()
{
    QWidget window;
    auto *button = new QPushButton(u"Go"_s, &window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicked.size(), 2);
    // A modified Enter is someone else's shortcut.
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(clicked.size(), 2);
}

void TestKeyboardAccess::everyControlHasAName()
{
    // The empty state, then the full screen with cards, then a project's screen.
    QVERIFY2(unnamedControls(m_app.get()).isEmpty(), qPrintable(unnamedControls(m_app.get()).join(u", "_s)));
    m_app->providers()->projectsProvider().addProject(makeProject(u"Housing"_s));
    QVERIFY2(unnamedControls(m_app.get()).isEmpty(), qPrintable(unnamedControls(m_app.get()).join(u", "_s)));
    projectsScreen()->findChild<ProjectGridView *>()->setFocusedIndex(0);
    QTest::keyClick(projectsScreen()->findChild<ProjectGridView *>(), Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<ProjectDetailScreen *>(m_app->navigator()->top()));
    QVERIFY2(unnamedControls(m_app.get()).isEmpty(), qPrintable(unnamedControls(m_app.get()).join(u", "_s)));
}

void TestKeyboardAccess::everyDialogControlHasAName_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *name :
         {"create", "settings", "theme", "revisions", "message", "shortcuts", "pdf studio"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestKeyboardAccess::everyDialogControlHasAName()
{
    QFETCH(QString, dialog);
    std::unique_ptr<QWidget> shown;
    if (dialog == u"create") {
        shown = std::make_unique<CreateProjectDialog>([](const Project &) {});
    } else if (dialog == u"settings") {
        shown = std::make_unique<SettingsDialog>(u"Aerospace Dark"_s);
    } else if (dialog == u"theme") {
        shown = std::make_unique<ThemePickerDialog>(*m_app->themePreset());
    } else if (dialog == u"revisions") {
        Drawing drawing;
        drawing.name = u"Bracket"_s;
        drawing.revisions = {RevisionEntry{}};
        shown = std::make_unique<RevisionHistoryDialog>(drawing, [](const Drawing &) {});
    } else if (dialog == u"message") {
        shown = std::make_unique<MessageDialog>(MessageDialog::Content{
            .title = u"Delete?"_s, .text = u"Gone for good."_s, .cancelText = u"Cancel"_s,
            .confirmText = u"Delete"_s});
    } else if (dialog == u"pdf studio") {
        shown = std::make_unique<PdfExportDialog>(PdfExportDialog::Inputs{
            Project{.name = u"Bracket"_s}, Drawing{.name = u"Sheet"_s}, {}, {}});
    } else {
        shown = std::make_unique<KeyboardShortcutsDialog>(m_app->providers()->shortcutsProvider());
    }
    shown->show();
    const QStringList unnamed = unnamedControls(shown.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
}

void TestKeyboardAccess::keyboardOnlyFromStartToProject()
{
    QVERIFY(projectsScreen());
    // Tab through the screen until "New Project" has the focus.
    QAbstractButton *newProject = nullptr;
    for (int i = 0; i < 40 && !newProject; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_app.get(),
                        Qt::Key_Tab);
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (focused && focused->text() == u"New Project"_s)
            newProject = focused;
    }
    QVERIFY2(newProject, "Tab never reached New Project");

    // The dialog starts with the focus in its name field; Enter is its default action.
    bool answered = false;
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
    QVERIFY(answered);
    QCOMPARE(m_app->providers()->projectsProvider().state().size(), 1);
    m_app->activateWindow(); // as the window system does when the dialog goes
    QVERIFY(QTest::qWaitForWindowActive(m_app.get()));

    auto *grid = projectsScreen()->findChild<ProjectGridView *>();
    QTRY_VERIFY2(grid->hasFocus(), qPrintable(QApplication::focusWidget() ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) + QApplication::focusWidget()->objectName() : u"none"_s));
    QCOMPARE(grid->focusedIndex(), 0);
    QTest::keyClick(grid, Qt::Key_Return);
    auto *detail = qobject_cast<ProjectDetailScreen *>(m_app->navigator()->top());
    QVERIFY(detail);
    QCOMPARE(detail->project().name, u"Gearbox"_s);
}

QTEST_MAIN(TestKeyboardAccess)
#include "tst_keyboard_access.moc"
