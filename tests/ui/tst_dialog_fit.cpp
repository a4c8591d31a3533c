/*
 * Checks that dialogs opened over a main window on a small second screen end up inside that
 * screen's available area. main writes a two-screen layout to a JSON file and points the offscreen
 * platform plugin at it before QApplication exists, so the layout is in place when initTestCase
 * moves the main window onto the laptop screen. One data-driven case calls ScreenFit::fitted
 * directly with wanted rectangles, minimum sizes, frame margins and areas. Another builds each
 * sample dialog plus three more through make and checks its frame, height and minimum size. A last
 * case grows a shown dialog after ScreenFit::install and waits for it to come back on the screen.
 */
#include "../fixtures/pdf_fixture.h"
#include "common/preferences.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "sample_dialogs.h"
#include "services/thumbnails/thumbnail_choices.h"
#include "widgets/project_detail/thumbnail_manager_sheet.h"
#include "widgets/project_detail/thumbnail_page_picker.h"
#include "widgets/screen_fit.h"
#include "widgets/update/app_update_dialog.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// QTest::addColumn needs QMargins known to the meta-type system for the frame column of
// fitted_data.
Q_DECLARE_METATYPE(QMargins)

using namespace markora;
using namespace Qt::StringLiterals;

// Two screens side by side, as the platform plugin is told before the application starts: a
// large monitor (the primary) and, to its right, a 1366 × 768 laptop panel.
namespace {

// The primary screen at the origin; its right edge at x 1600 is where the laptop begins.
constexpr QRect monitor(0, 0, 1600, 900);
// Starts at x 1600 so the two screens touch without overlapping; its 768 pixel height is the one
// the dialogs must fit into.
constexpr QRect laptop(1600, 0, 1366, 768);

// Builds one entry of the screen layout the offscreen plugin reads, with 96 dpi and a device pixel
// ratio of 1 so logical and device pixels agree and the pixel numbers in the checks hold.
QJsonObject screenJson(const QString &name, const QRect &area)
{
    return {{u"name"_s, name}, {u"x"_s, area.x()}, {u"y"_s, area.y()}, {u"width"_s, area.width()},
        {u"height"_s, area.height()}, {u"logicalDpi"_s, 96}, {u"logicalBaseDpi"_s, 96},
        {u"dpr"_s, 1.0}};
}

// Returns an empty string when the file cannot be opened; main passes that on unchecked, so the
// platform gets no layout and initTestCase fails at its screen check.
QString writeScreens(const QString &folder)
{
    const QJsonObject config {{u"screens"_s,
        QJsonArray {screenJson(u"monitor"_s, monitor), screenJson(u"laptop"_s, laptop)}}};
    const QString path = folder + u"/screens.json"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QJsonDocument(config).toJson());
    return path;
}

// Finds a screen by the name given in the JSON layout, or nullptr when the platform did not create
// one by that name.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Renders a rectangle as "x,y width×height" for failure messages.
QString describe(const QRect &r)
{
    return u"%1,%2 %3×%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestDialogFit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void fitted_data();
    void fitted();
    void everyDialogFitsTheScreenItOpensOn_data();
    void everyDialogFitsTheScreenItOpensOn();
    void growingWhileShownStaysOnTheScreen();

private:
    std::unique_ptr<QDialog> make(const QString &name);

    // Holds the database file and the PDF that make writes; declared first, so it is destroyed
    // after the other members.
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
    std::unique_ptr<ThumbnailChoices> m_choices;
};

void TestDialogFit::initTestCase()
{
    // Test mode sends QStandardPaths to test locations, so the preferences and data the app writes
    // stay apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Fails at once when the plugin ignored the layout, since each later check measures against
    // the laptop screen.
    QVERIFY2(screenNamed(u"laptop"_s), "the platform did not take the screen layout");
    m_db = std::make_unique<DatabaseService>(m_dir.filePath(u"fit.db"_s));
    MarkoraApp::Options options;
    options.showSplash = false;
    options.database = m_db.get();
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    // The main window on the laptop, the way a user drags it there from the monitor.
    m_app->setScreen(screenNamed(u"laptop"_s));
    // Insets of 20, 40, 20 and 20 pixels give a window at 1620,40 of 1326×708, entirely on the
    // laptop.
    m_app->setGeometry(laptop.adjusted(20, 40, -20, -20));
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    // Dialogs are parented to this window, so they open on the laptop only if the window really
    // landed there.
    QCOMPARE(m_app->screen()->name(), u"laptop"_s);
    // ThumbnailManagerSheet gets this by reference, so it is kept for the whole run; "p" matches
    // the projectId of the drawings make creates.
    m_choices = std::make_unique<ThumbnailChoices>(Preferences::instance(), u"p"_s);
}

void TestDialogFit::cleanupTestCase()
{
    // The app was handed a raw pointer to the database, so it goes before the database does.
    m_choices.reset();
    m_app.reset();
    m_db.reset();
}

void TestDialogFit::fitted_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("result");
    // A 1366 × 768 panel less a 40 pixel task bar.
    const QRect area(0, 0, 1366, 728);
    const QMargins none;
    QTest::newRow("fits: unchanged")
        << QRect(100, 100, 600, 400) << QSize() << none << area << QRect(100, 100, 600, 400);
    // Height 780 exceeds 728, so it is cut to the area's height; the width of 1200 fits and stays.
    QTest::newRow("too tall: shorter, moved up")
        << QRect(83, 0, 1200, 780) << QSize(400, 300) << none << area << QRect(83, 0, 1200, 728);
    // A 32 pixel title bar above and 4 below must also fit, so y moves down to 32 and the height
    // becomes 728 − 32 − 4 = 692.
    QTest::newRow("too tall with a title bar")
        << QRect(83, 20, 1200, 780) << QSize(400, 300) << QMargins(4, 32, 4, 4) << area
        << QRect(83, 32, 1200, 692);
    // Both sides are clamped to the area and the negative origin is moved to 0,0.
    QTest::newRow("too large both ways")
        << QRect(-50, -50, 2000, 1000) << QSize() << none << area << QRect(0, 0, 1366, 728);
    // The right edge at 1600 is 234 past 1366 and the bottom at 900 is 172 past 728, so the
    // rectangle shifts to 966,428 keeping its size.
    QTest::newRow("off the right and bottom: moved in")
        << QRect(1200, 600, 400, 300) << QSize() << none << area << QRect(966, 428, 400, 300);
    // The height is cut toward 728 but not below the 800 minimum, so it ends at 800, and the top
    // left stays at 0,0 instead of moving up off the screen.
    QTest::newRow("minimum larger than the area: top left stays on the screen")
        << QRect(0, 0, 900, 900) << QSize(900, 800) << none << area << QRect(0, 0, 900, 800);
    // The "too tall" case in an area shifted 1600 to the right: x 1700 stays, y goes to the area's
    // top and the height to 728.
    QTest::newRow("second screen") << QRect(1700, 100, 1200, 780) << QSize() << none
                                   << area.translated(1600, 0) << QRect(1700, 0, 1200, 728);
}

void TestDialogFit::fitted()
{
    QFETCH(QRect, wanted);
    QFETCH(QSize, minimum);
    QFETCH(QMargins, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, result);
    QCOMPARE(ScreenFit::fitted(wanted, minimum, frame, area), result);
}

// Builds the dialog a data row names, parented to the main window so it opens on the laptop;
// returns null for an unknown name or when the PDF cannot be written, which the test's QVERIFY
// catches.
std::unique_ptr<QDialog> TestDialogFit::make(const QString &name)
{
    // Names the sample set knows are built there; only the others fall through to the three built
    // below.
    if (auto dialog = testing::makeSampleDialog(name, *m_app, m_app.get()))
        return dialog;
    if (name == u"update") {
        VersionCheckResult result;
        result.updateAvailable = true;
        result.version = u"1.0.17"_s;
        QStringList notes;
        // Forty one-line release notes give the update dialog long content to fit.
        for (int i = 1; i <= 40; ++i)
            notes << u"- Change number %1 of this release, told in one line."_s.arg(i);
        result.releaseNotes = notes.join(u'\n');
        return std::make_unique<AppUpdateDialog>(
            result, false, AppUpdateDialog::Environment {}, m_app.get());
    }
    const QString pdf = m_dir.filePath(u"sheet.pdf"_s);
    // Written once and reused by the page picker and thumbnail manager rows.
    if (!QFile::exists(pdf)) {
        QFile file(pdf);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(fixtures::pdfWithPages(12));
    }
    if (name == u"page picker")
        return std::make_unique<ThumbnailPagePicker>(pdf, 12, 0, m_app.get());
    if (name == u"thumbnail manager") {
        QList<Drawing> drawings;
        // Six drawings of twelve pages each, all on the same PDF, fill the manager sheet.
        for (int i = 0; i < 6; ++i) {
            drawings.append(Drawing {.id = u"d%1"_s.arg(i),
                .projectId = u"p"_s,
                .name = u"Sheet %1"_s.arg(i),
                .filePath = pdf,
                .type = DrawingType::pdf,
                .pageCount = 12});
        }
        return std::make_unique<ThumbnailManagerSheet>(*m_choices, drawings, m_app.get());
    }
    return {};
}

void TestDialogFit::everyDialogFitsTheScreenItOpensOn_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *name : testing::sampleDialogNames)
        QTest::newRow(name) << QString::fromLatin1(name);
    // Three dialogs make builds itself, beyond the sample set.
    for (const char *name : {"update", "page picker", "thumbnail manager"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDialogFit::everyDialogFitsTheScreenItOpensOn()
{
    QFETCH(QString, dialog);
    const std::unique_ptr<QDialog> shown = make(dialog);
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // The available geometry leaves out the area a task bar reserves.
    const QRect area = screenNamed(u"laptop"_s)->availableGeometry();
    const QRect frame = shown->frameGeometry();
    QVERIFY2(area.contains(frame),
        qPrintable(describe(frame) + u" is not within the laptop's "_s + describe(area)));
    // Where the screen has room, the whole content shows without scrolling.
    const int room = area.height() - (frame.height() - shown->height());
    // At least as tall as its size hint, or as tall as the room when the hint is taller than the
    // room.
    QVERIFY2(shown->height() >= qMin(shown->sizeHint().height(), room),
        qPrintable(describe(shown->geometry()) + u" is shorter than its content's "_s
            + QString::number(shown->sizeHint().height())));
    // Nothing is cut: the layout got at least the room it needs; the rest scrolls.
    const QSize needed = shown->minimumSizeHint();
    // A real panel of that size also gives room to a task bar (up to 48 pixels) and the
    // window's title bar and borders: what the content cannot do without fits what is left.
    const QSize usable(laptop.width() - 8, laptop.height() - 48 - 36);
    // With the numbers above the minimum size hint must be at most 1358×684.
    QVERIFY2(needed.width() <= usable.width() && needed.height() <= usable.height(),
        qPrintable(u"the content needs at least "_s + QString::number(needed.width()) + u'×'
            + QString::number(needed.height())));
    // The shown dialog must not have been squeezed below that minimum.
    QVERIFY2(shown->width() >= needed.width() && shown->height() >= needed.height(),
        qPrintable(describe(shown->geometry()) + u" is smaller than its content's minimum "_s
            + QString::number(needed.width()) + u'×' + QString::number(needed.height())));
}

void TestDialogFit::growingWhileShownStaysOnTheScreen()
{
    const auto shown = std::make_unique<QDialog>(m_app.get());
    // Without ScreenFit::install this is a plain dialog, so install is what must pull it back
    // after it grows.
    ScreenFit::install(shown.get());
    shown->resize(400, 300);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // As a dialog that sizes itself to content arriving later does.
    shown->resize(1500, 1000);
    const QRect area = screenNamed(u"laptop"_s)->availableGeometry();
    // Retried while events are processed, since the refit can follow the resize only after it is
    // delivered.
    QTRY_VERIFY2(
        area.contains(shown->frameGeometry()), qPrintable(describe(shown->frameGeometry())));
    // The frame, title bar included, fills the available height exactly, rather than just fitting
    // inside it.
    QCOMPARE(shown->frameGeometry().height(), area.height());
}

int main(int argc, char *argv[])
{
    // Lives until main returns, so the layout file stays in place for the whole run.
    QTemporaryDir config;
    const QString screens = writeScreens(config.path());
    // The platform plugin is chosen and configured when QApplication is constructed, so the
    // variable must be set before that.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screens));
    // Application attributes like this must be set before the application object exists.
    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    TestDialogFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialog_fit.moc"
