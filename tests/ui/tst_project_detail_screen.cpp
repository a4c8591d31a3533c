/*
 * Drives the project detail screen inside a full app window, using a fake file dialog, a fixed
 * clock and a new temporary database and project for each test. Each test stores drawings or picks
 * a file, then calls openScreen, which swaps a new screen onto the navigator and points it at a
 * temporary Documents folder. It then clicks or calls the screen and checks the grid, toasts,
 * database rows and thumbnail preferences. A click that opens a modal dialog or popup menu does
 * not return until that window closes, so whenModal queues the answer before the click. init
 * builds the database before the app and cleanup destroys them in the opposite order, because the
 * app is handed a raw pointer to the database.
 */
#include "common/clock.h"
#include "common/preferences.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "models/balloon.h"
#include "providers/drawings_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"
#include "screens/drawing_viewer_screen.h"
#include "screens/project_detail_screen.h"
#include "services/drawings/drawing_file_dialog.h"
#include "services/thumbnails/page_thumbnail_cache.h"
#include "services/thumbnails/thumbnail_choices.h"
#include "tests/fixtures/pdf_fixture.h"
#include "widgets/app_toast.h"
#include "widgets/progress_ring.h"
#include "widgets/project_detail/drawing_grid_view.h"
#include "widgets/project_detail/icon_choice_tile.h"
#include "widgets/project_detail/page_tile.h"
#include "widgets/project_detail/project_banner.h"
#include "widgets/project_detail/status_pill_button.h"
#include "widgets/project_detail/thumbnail_manager_sheet.h"
#include "widgets/project_detail/thumbnail_page_picker.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Fixed clock time in milliseconds since the epoch. init installs it as the Clock source and
// storeDrawing uses it as importedAt, so its digits appear in copied file names such as
// "bracket.pdf_1741170000123.pdf" in importsAPdf.
constexpr qint64 kT = 1741170000123;

// Answers the import question with whatever the test put in `answer`, and notes what the
// screen showed while the question was open.
class FakeFileDialog final : public DrawingFileDialog
{
public:
    // Path handed back to the screen; an empty string is how cancellingChangesNothing acts out a
    // cancelled pick.
    QString answer;
    // Runs inside openDrawingFile while the screen is waiting for the pick, so a test can see the
    // mid-import state, such as the progress ring in importsAPdf.
    std::function<void()> whileOpen;
    // Number of times the screen asked for a file; cancellingChangesNothing expects exactly 1
    // after one click.
    int asked = 0;

    // Counts the call, runs the optional hook, then returns the preset answer unchanged, with no
    // real dialog shown.
    QString openDrawingFile() override
    {
        ++asked;
        if (whileOpen)
            whileOpen();
        return answer;
    }
};

// Runs `answer` on the next modal dialog (or popup menu) once it is shown.
void whenModal(std::function<void(QWidget *)> answer)
{
    // A zero-delay timer fires the next time events are processed, which happens inside the
    // modal's own event loop once the opening click blocks.
    QTimer::singleShot(0, qApp, [answer] {
        // Modal dialogs are checked first. A QMenu is a popup rather than a modal, so the popup
        // check lets statusMenuUpdatesTheProject reuse this helper.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            modal = QApplication::activePopupWidget();
        // If nothing is showing yet, the helper re-queues itself through the timer rather than
        // recursing on the stack, and keeps retrying on later event passes until a visible window
        // appears.
        if (!modal || !modal->isVisible()) {
            whenModal(answer);
            return;
        }
        answer(modal);
    });
}

// Finds the button by object name anywhere under the dialog and clicks it. QVERIFY2 prints the
// missing name, and on failure it returns only from this helper.
void clickButton(QWidget *dialog, const QString &name)
{
    auto *button = dialog->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

} // namespace

// Each private slot is one test; QtTest runs init before and cleanup after every test, and a slot
// ending in _data supplies the rows for the slot of the same name.
class TestProjectDetailScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void importsAPdf();
    void importTypes_data();
    void importTypes();
    void cancellingChangesNothing();
    void failedImportSaysSo_data();
    void failedImportSaysSo();
    void deleteKeepsTheCopyAndTheBalloons();
    void layoutBreakpoint_data();
    void layoutBreakpoint();
    void twoCardsRenderTheirPageOnce();
    void missingFileShowsBroken();
    void pageChoiceForgetsTheIcon();
    void managerSetsIconsThenPages();
    void setThumbnailsNeedsPdfs();
    void statusMenuUpdatesTheProject();
    void openingDrawingsAndTheDemo();

private:
    ProjectDetailScreen *openScreen();
    FakeFileDialog *fakeDialog(ProjectDetailScreen *screen);
    QString fixture(const QString &name, const QByteArray &bytes);
    Drawing storeDrawing(const QString &id, const QString &path, DrawingType type, int pages);
    QString documents() const { return m_dir->filePath(u"Documents"_s); }

    // Recreated by init for every test; it holds the database file, the Documents folder and the
    // picked source files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lives for the whole run; initTestCase points TMPDIR at it, so temporary folders created
    // afterwards that read TMPDIR land inside it.
    QTemporaryDir m_temp;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
    // The project every test opens; init gives it a new id each time.
    Project m_project;
};

void TestProjectDetailScreen::initTestCase()
{
    // Test mode sends QStandardPaths lookups to test-only locations, so preferences and caches
    // written by the app stay away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
}

void TestProjectDetailScreen::init()
{
    // Replacing the unique_ptr deletes the previous test's folder and everything in it.
    m_dir = std::make_unique<QTemporaryDir>();
    Clock::setSource([] { return QDateTime::fromMSecsSinceEpoch(kT); });
    m_db = std::make_unique<DatabaseService>(m_dir->filePath(u"t.db"_s));
    MarkoraApp::Options options;
    // No splash screen, so the navigator shows the screen as soon as it is opened.
    options.showSplash = false;
    options.database = m_db.get();
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    // 1200 wide is above the 700-pixel window where layoutBreakpoint expects a single column, so
    // the other tests get the grid layout.
    m_app->resize(1200, 800);
    m_app->show();
    // A new project each time: the thumbnail choices in the preferences are per project.
    m_project = Project {.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .name = u"Gear Housing"_s,
        .partNumber = u"GH-42"_s,
        .revision = u"C"_s,
        .customer = u"Orbital"_s,
        .createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
        .updatedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    // Registers the project with the providers; importsAPdf expects the selected-project provider
    // to carry this id once the screen opens.
    m_app->providers()->projectsProvider().addProject(m_project);
}

void TestProjectDetailScreen::cleanup()
{
    // The app goes first because it was given m_db.get() and must not outlive the database.
    m_app.reset();
    m_db.reset();
    // Removes the fixed time source that init installed.
    Clock::setSource({});
}

ProjectDetailScreen *TestProjectDetailScreen::openScreen()
{
    // A fresh screen each call, so reopening reloads drawings from the database and choices from
    // the preferences, as pageChoiceForgetsTheIcon and twoCardsRenderTheirPageOnce rely on.
    auto *screen = new ProjectDetailScreen(m_app->context(), m_project);
    screen->setDocumentsFolder(documents());
    m_app->navigator()->replace(screen, Transition::none);
    // Processes pending events so the screen's first load and layout have run before the caller
    // asserts.
    QTest::qWait(0);
    return screen;
}

FakeFileDialog *TestProjectDetailScreen::fakeDialog(ProjectDetailScreen *screen)
{
    // The screen takes the unique_ptr; the raw pointer returned stays usable only while the screen
    // holds the dialog.
    auto fake = std::make_unique<FakeFileDialog>();
    FakeFileDialog *raw = fake.get();
    screen->setFileDialog(std::move(fake));
    return raw;
}

QString TestProjectDetailScreen::fixture(const QString &name, const QByteArray &bytes)
{
    // Picked files sit under "picked", outside Documents, so an import has to copy them into the
    // drawings folder.
    QDir().mkpath(m_dir->filePath(u"picked"_s));
    const QString path = m_dir->filePath(u"picked/"_s + name);
    fixtures::writeFile(path, bytes);
    return path;
}

Drawing TestProjectDetailScreen::storeDrawing(
    const QString &id, const QString &path, DrawingType type, int pages)
{
    // Written straight to the database, skipping import, so the path may be empty or point at
    // nothing. Callers store before openScreen, because only a newly opened screen reads it. The
    // name equals the id.
    const Drawing drawing {.id = id,
        .projectId = m_project.id,
        .name = id,
        .filePath = path,
        .type = type,
        .pageCount = pages,
        .importedAt = QDateTime::fromMSecsSinceEpoch(kT)};
    m_db->insertDrawing(drawing);
    return drawing;
}

void TestProjectDetailScreen::importsAPdf()
{
    ProjectDetailScreen *screen = openScreen();
    QCOMPARE(m_app->providers()->selectedProjectProvider().state()->id, m_project.id);
    QVERIFY(screen->findChild<QWidget *>(u"emptyState"_s)->isVisible());
    FakeFileDialog *dialog = fakeDialog(screen);
    dialog->answer = fixture(u"bracket.pdf"_s, fixtures::pdfWithPages(2));
    auto *importButton = screen->findChild<QPushButton *>(u"importDrawingButton"_s);
    auto *ring = screen->findChild<ProgressRing *>(u"importProgress"_s);
    bool ringWhileOpen = false;
    dialog->whileOpen = [&] {
        // Captures the state while the pick is open: importing, the ring shown and the import
        // button hidden in its place.
        ringWhileOpen = screen->importing() && ring->isVisible() && !importButton->isVisible();
    };
    QTest::mouseClick(importButton, Qt::LeftButton);

    QVERIFY(ringWhileOpen);
    QVERIFY(!screen->importing());
    QVERIFY(importButton->isVisible());
    QVERIFY(!ring->isVisible());
    const QList<Drawing> drawings = screen->drawings();
    QCOMPARE(drawings.size(), 1);
    const Drawing drawing = drawings.first();
    QCOMPARE(drawing.name, u"bracket"_s);
    QCOMPARE(drawing.type, DrawingType::pdf);
    QCOMPARE(drawing.pageCount, 2);
    // Copy path traced: picked "bracket.pdf" goes to drawings/<project id>/ and is named the
    // original file name plus "_" plus kT plus its extension. The drawing name drops the
    // extension, giving "bracket".
    QCOMPARE(drawing.filePath,
        QDir(documents())
            .filePath(u"drawings/"_s + m_project.id + u"/bracket.pdf_1741170000123.pdf"_s));
    QVERIFY(QFile::exists(drawing.filePath));
    QCOMPARE(AppToast::current()->title(), u"Drawing Imported"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"bracket"_s);

    // The card: a grid of one, page 1 of 2 on its chip, the page rendering in the background.
    DrawingGridView *grid = screen->grid();
    // shownPage 0 is the first page, since page indices count from zero. QTRY is needed because
    // the page picture renders in the background.
    QVERIFY(grid->isVisible());
    QVERIFY(screen->findChild<IconButton *>(u"setThumbnailsButton"_s)->isVisible());
    QVERIFY(grid->pageChipRect(grid->cardRect(0), drawing).has_value());
    QCOMPARE(grid->shownPage(drawing), 0);
    QTRY_COMPARE(grid->thumbnailState(drawing.id), DrawingGridView::Thumbnail::page);
}

void TestProjectDetailScreen::importTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DrawingType>("type");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("drawingName");
    QTest::addColumn<QString>("copyEnd");
    QTest::addColumn<DrawingGridView::Thumbnail>("thumbnail");

    // The JPEG is encoded in memory from a 64 by 48 image, so this row needs no fixture file on
    // disk.
    QByteArray jpeg;
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
    }
    // Traced case: "Plan.JPEG" becomes type jpg and name "Plan", and the copy ends in lowercase
    // ".jpeg"; endsWith is case-sensitive, so the copy's extension must really be lowercased.
    QTest::newRow("Plan.JPEG") << u"Plan.JPEG"_s << jpeg << DrawingType::jpg << 1 << u"Plan"_s
                               << u".jpeg"_s << DrawingGridView::Thumbnail::image;
    QTest::newRow("two-page pdf") << u"cut.pdf"_s << fixtures::pdfWithPages(2) << DrawingType::pdf
                                  << 2 << u"cut"_s << u".pdf"_s << DrawingGridView::Thumbnail::page;
}

void TestProjectDetailScreen::importTypes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(DrawingType, type);
    QFETCH(int, pages);
    QFETCH(QString, drawingName);
    QFETCH(QString, copyEnd);
    QFETCH(DrawingGridView::Thumbnail, thumbnail);

    ProjectDetailScreen *screen = openScreen();
    fakeDialog(screen)->answer = fixture(name, bytes);
    // Called directly rather than through a button, but the fake dialog is still the one asked for
    // the file.
    screen->importDrawing();

    QCOMPARE(screen->drawings().size(), 1);
    const Drawing drawing = screen->drawings().first();
    QCOMPARE(drawing.type, type);
    QCOMPARE(drawing.pageCount, pages);
    QCOMPARE(drawing.name, drawingName);
    QVERIFY(drawing.filePath.endsWith(copyEnd));
    QCOMPARE(AppToast::current()->title(), u"Drawing Imported"_s);
    // One page: no chip.
    QCOMPARE(bool(screen->grid()->pageChipRect(screen->grid()->cardRect(0), drawing)), pages > 1);
    QTRY_COMPARE(screen->grid()->thumbnailState(drawing.id), thumbnail);
}

void TestProjectDetailScreen::cancellingChangesNothing()
{
    ProjectDetailScreen *screen = openScreen();
    FakeFileDialog *dialog = fakeDialog(screen);
    dialog->answer.clear();
    // The empty-state button is used here because the project has no drawings yet.
    QTest::mouseClick(screen->findChild<QPushButton *>(u"emptyImportButton"_s), Qt::LeftButton);
    QCOMPARE(dialog->asked, 1);
    QVERIFY(screen->drawings().isEmpty());
    QVERIFY(!screen->importing());
    QVERIFY(!screen->findChild<ProgressRing *>(u"importProgress"_s)->isVisible());
    QVERIFY(screen->findChild<QPushButton *>(u"importDrawingButton"_s)->isVisible());
    QVERIFY(!AppToast::current());
    // Not even the drawings folder is created, so nothing is made on disk before a file is picked.
    QVERIFY(!QDir(QDir(documents()).filePath(u"drawings"_s)).exists());
}

void TestProjectDetailScreen::failedImportSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a drawing") << u"notes.txt"_s << true << QByteArray("text");
    // exists is false, so the dialog returns a path that was never written.
    QTest::newRow("vanished before the copy") << u"gone.pdf"_s << false << QByteArray();
    // Checked before the copy, so they never become a drawing that only fails when opened.
    QTest::newRow("damaged pdf") << u"cut.pdf"_s << true << fixtures::damagedPdf();
    QTest::newRow("undecodable png") << u"scan.png"_s << true << QByteArray("not an image");
}

void TestProjectDetailScreen::failedImportSaysSo()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    ProjectDetailScreen *screen = openScreen();
    // For the missing row the path lies in m_dir but no file is created there.
    fakeDialog(screen)->answer = exists ? fixture(name, bytes) : m_dir->filePath(name);
    screen->importDrawing();
    QVERIFY(screen->drawings().isEmpty());
    QVERIFY(!screen->importing());
    QVERIFY(screen->findChild<QPushButton *>(u"importDrawingButton"_s)->isVisible());
    QCOMPARE(AppToast::current()->type(), ToastType::error);
    QCOMPARE(AppToast::current()->title(), u"Import Failed"_s);
    QVERIFY(!AppToast::current()->subtitle().isEmpty());
}

void TestProjectDetailScreen::deleteKeepsTheCopyAndTheBalloons()
{
    ProjectDetailScreen *screen = openScreen();
    fakeDialog(screen)->answer = fixture(u"keep me.pdf"_s, fixtures::pdfWithPages(3));
    screen->importDrawing();
    const Drawing drawing = screen->drawings().first();
    // The balloon is inserted straight into the database, and page 2 is chosen, so the checks
    // below can show that both survive the delete.
    m_db->insertBalloon(Balloon {.id = drawing.id + u"_1"_s, .drawingId = drawing.id});
    screen->thumbnailChoices().setPage(drawing.id, 2);
    DrawingGridView *grid = screen->grid();

    QString asked;
    // First pass: reads the question, then cancels; the drawing must still be listed afterwards.
    whenModal([&](QWidget *dialog) {
        asked = dialog->findChild<QLabel *>(u"dialogText"_s)->text();
        clickButton(dialog, u"cancelButton"_s);
    });
    // Clicks the centre of card 0's delete area inside the grid's viewport, where the grid takes
    // its mouse input.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
        grid->deleteRect(grid->cardRect(0)).center().toPoint());
    // The question quotes the drawing name, which is the picked file name without ".pdf".
    QCOMPARE(asked, u"Delete \"keep me\"? All balloons will be lost."_s);
    QCOMPARE(screen->drawings().size(), 1);

    // Second pass confirms, and this time the drawing row is removed.
    whenModal([](QWidget *dialog) { clickButton(dialog, u"confirmButton"_s); });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
        grid->deleteRect(grid->cardRect(0)).center().toPoint());
    QVERIFY(screen->drawings().isEmpty());
    QVERIFY(m_db->getDrawingsForProject(m_project.id).isEmpty());
    QVERIFY(screen->findChild<QWidget *>(u"emptyState"_s)->isVisible());
    QVERIFY(!screen->findChild<IconButton *>(u"setThumbnailsButton"_s)->isVisible());
    // What stays: the copy, the balloons, the thumbnail choice.
    QVERIFY(QFile::exists(drawing.filePath));
    QCOMPARE(m_db->getBalloonsForDrawing(drawing.id).size(), 1);
    QCOMPARE(
        Preferences::instance().value(ThumbnailChoices::pageKey(m_project.id, drawing.id)).toInt(),
        2);
}

void TestProjectDetailScreen::layoutBreakpoint_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("grid");
    QTest::newRow("700: one column") << 700 << false;
    QTest::newRow("701: grid") << 701 << true;
    QTest::newRow("1400: grid") << 1400 << true;
}

void TestProjectDetailScreen::layoutBreakpoint()
{
    QFETCH(int, window);
    QFETCH(bool, grid);
    // Five one-page PNG drawings with empty paths: enough cards for a second column or row, and
    // only their positions are checked.
    for (int i = 0; i < 5; ++i)
        storeDrawing(u"d%1"_s.arg(i), {}, DrawingType::png, 1);
    // Resized before the screen opens, so the breakpoint is decided by this width.
    m_app->resize(window, 800);
    ProjectDetailScreen *screen = openScreen();
    DrawingGridView *view = screen->grid();
    QCOMPARE(view->isGrid(), grid);
    const QRectF first = view->cardRect(0);
    const QRectF second = view->cardRect(1);
    if (grid) {
        QVERIFY(view->columnCount() > 1);
        // Width is capped at kMaxCellWidth, with 0.01 of slack for floating-point rounding.
        QVERIFY(first.width() <= DrawingGridView::kMaxCellWidth + 0.01);
        // Grid cards keep a 1.1 aspect ratio; for example a card 220 wide is 200 tall.
        QCOMPARE(first.height(), first.width() / 1.1);
        QCOMPARE(second.top(), first.top());
        // Grid cards in one row are 12 apart horizontally; single-column cards stack 8 apart
        // vertically below.
        QCOMPARE(second.left() - first.right(), 12.0);
    } else {
        QCOMPARE(view->columnCount(), 1);
        QCOMPARE(second.left(), first.left());
        QCOMPARE(second.top() - first.bottom(), 8.0);
    }
}

void TestProjectDetailScreen::twoCardsRenderTheirPageOnce()
{
    // Both drawings point at the same four-page file, so both show the same page.
    const QString path = fixture(u"shared.pdf"_s, fixtures::pdfWithPages(4));
    storeDrawing(u"a"_s, path, DrawingType::pdf, 4);
    storeDrawing(u"b"_s, path, DrawingType::pdf, 4);
    const int before = PageThumbnailCache::instance().renderCount();
    ProjectDetailScreen *screen = openScreen();
    QTRY_VERIFY(screen->grid()->thumbnailsSettled());
    QCOMPARE(screen->grid()->thumbnailState(u"a"_s), DrawingGridView::Thumbnail::page);
    QCOMPARE(screen->grid()->thumbnailState(u"b"_s), DrawingGridView::Thumbnail::page);
    // One render for two cards shows the cache shares the picture between equal files and pages.
    QCOMPARE(PageThumbnailCache::instance().renderCount(), before + 1);

    // A restart: nothing in memory, the pictures come from the disk cache.
    PageThumbnailCache::instance().clearMemory();
    screen = openScreen();
    QTRY_VERIFY(screen->grid()->thumbnailsSettled());
    QCOMPARE(screen->grid()->thumbnailState(u"a"_s), DrawingGridView::Thumbnail::page);
    // The count is unchanged after clearing memory, so the second screen loaded the picture
    // without rendering it again.
    QCOMPARE(PageThumbnailCache::instance().renderCount(), before + 1);
}

void TestProjectDetailScreen::missingFileShowsBroken()
{
    // Neither path is ever written, so a PDF and a PNG both get a missing file.
    storeDrawing(u"moved"_s, m_dir->filePath(u"moved.pdf"_s), DrawingType::pdf, 3);
    storeDrawing(u"lost"_s, m_dir->filePath(u"lost.png"_s), DrawingType::png, 1);
    ProjectDetailScreen *screen = openScreen();
    QTRY_VERIFY(screen->grid()->thumbnailsSettled());
    QCOMPARE(screen->grid()->thumbnailState(u"moved"_s), DrawingGridView::Thumbnail::failed);
    QCOMPARE(screen->grid()->thumbnailState(u"lost"_s), DrawingGridView::Thumbnail::failed);
    // Broken files still list as drawings; only their thumbnails fail.
    QCOMPARE(screen->drawings().size(), 2);
}

void TestProjectDetailScreen::pageChoiceForgetsTheIcon()
{
    const Drawing drawing = storeDrawing(
        u"twelve"_s, fixture(u"twelve.pdf"_s, fixtures::pdfWithPages(12)), DrawingType::pdf, 12);
    // An icon choice is stored before opening, so the card first shows the icon.
    ThumbnailChoices(Preferences::instance(), m_project.id).setIcon({drawing.id}, 3);
    ProjectDetailScreen *screen = openScreen();
    DrawingGridView *grid = screen->grid();
    QTRY_COMPARE(grid->thumbnailState(drawing.id), DrawingGridView::Thumbnail::icon);

    int marked = -1;
    whenModal([&](QWidget *dialog) {
        auto *picker = qobject_cast<ThumbnailPagePicker *>(dialog);
        QVERIFY(picker);
        QCOMPARE(picker->tiles().size(), 12);
        for (PageTile *tile : picker->tiles()) {
            // With no page chosen, the marked tile is expected to be index 0.
            if (tile->isMarked())
                marked = tile->pageIndex();
        }
        // Tile index 2 is the third page. Picking it stores page 2 and clears the icon, as the
        // checks below assert.
        picker->tiles().at(2)->click();
    });
    const std::optional<QRectF> chip = grid->pageChipRect(grid->cardRect(0), drawing);
    QVERIFY(chip);
    // The page chip only exists for multi-page drawings; clicking its centre opens the page
    // picker.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, chip->center().toPoint());
    QCOMPARE(marked, 0);

    QCOMPARE(screen->thumbnailChoices().page(drawing.id), 2);
    QCOMPARE(screen->thumbnailChoices().icon(drawing.id), std::nullopt);
    QTRY_COMPARE(grid->thumbnailState(drawing.id), DrawingGridView::Thumbnail::page);

    // Reopened, the card still shows page 3 and no icon.
    screen = openScreen();
    QTRY_COMPARE(screen->grid()->thumbnailState(drawing.id), DrawingGridView::Thumbnail::page);
    QCOMPARE(screen->grid()->shownPage(drawing), 2);
    QCOMPARE(screen->thumbnailChoices().icon(drawing.id), std::nullopt);
}

void TestProjectDetailScreen::managerSetsIconsThenPages()
{
    const QString pdf = fixture(u"two.pdf"_s, fixtures::pdfWithPages(2));
    const Drawing a = storeDrawing(u"a"_s, pdf, DrawingType::pdf, 2);
    const Drawing b = storeDrawing(u"b"_s, pdf, DrawingType::pdf, 2);
    // The "x" bytes are not a real PNG; here only the drawing's type matters, and images get no
    // section and no icon.
    const Drawing image = storeDrawing(u"img"_s, fixture(u"i.png"_s, "x"), DrawingType::png, 1);
    ProjectDetailScreen *screen = openScreen();

    QStringList sections;
    bool noneMarkedFirst = false;
    bool hydraulicMarked = false;
    whenModal([&](QWidget *dialog) {
        auto *sheet = qobject_cast<ThumbnailManagerSheet *>(dialog);
        QVERIFY(sheet);
        // 17 tiles: "None" first, then the icons, so tile index n selects icon n - 1.
        QCOMPARE(sheet->iconTiles().size(), 17);
        noneMarkedFirst = sheet->iconTiles().first()->isMarked();
        for (const auto *section :
            sheet->findChildren<QWidget *>(QRegularExpression(u"^drawingSection_"_s)))
            sections.append(section->objectName());
        // Index 15 therefore selects icon 14. The checks afterwards show it lands on b but not on
        // a or the image.
        sheet->iconTiles().at(15)->click(); // "Hydraulic" is icon 14, after "None"
        hydraulicMarked
            = sheet->iconTiles().at(15)->isMarked() && !sheet->iconTiles().first()->isMarked();
        // Picking a page for a afterwards leaves a with page 1 and no icon, while b keeps icon 14.
        sheet->pageTiles(a.id).at(1)->click();
        QVERIFY(sheet->pageTiles(a.id).at(1)->isMarked());
        QVERIFY(!sheet->pageTiles(b.id).at(0)->isMarked());
        clickButton(sheet, u"closeSheetButton"_s);
    });
    QTest::mouseClick(screen->findChild<IconButton *>(u"setThumbnailsButton"_s), Qt::LeftButton);

    QVERIFY(noneMarkedFirst);
    QVERIFY(hydraulicMarked);
    // Sorted because the order findChildren returns is not part of what is checked.
    sections.sort();
    QCOMPARE(sections, (QStringList {u"drawingSection_a"_s, u"drawingSection_b"_s}));
    const ThumbnailChoices &choices = screen->thumbnailChoices();
    QCOMPARE(choices.icon(a.id), std::nullopt);
    QCOMPARE(choices.page(a.id), 1);
    QCOMPARE(choices.icon(b.id), std::optional(14));
    QCOMPARE(choices.icon(image.id), std::nullopt);
    QTRY_COMPARE(screen->grid()->thumbnailState(b.id), DrawingGridView::Thumbnail::icon);
    QTRY_COMPARE(screen->grid()->thumbnailState(a.id), DrawingGridView::Thumbnail::page);
    QCOMPARE(
        Preferences::instance().value(ThumbnailChoices::iconKey(m_project.id, b.id)).toInt(), 14);
}

void TestProjectDetailScreen::setThumbnailsNeedsPdfs()
{
    ProjectDetailScreen *screen = openScreen();
    auto *button = screen->findChild<IconButton *>(u"setThumbnailsButton"_s);
    // Hidden with no drawings at all.
    QVERIFY(!button->isVisible());

    storeDrawing(u"img"_s, fixture(u"i.png"_s, "x"), DrawingType::png, 1);
    screen = openScreen();
    // Opening a screen loads drawings, so the PNG stored just before is listed.
    QTRY_VERIFY(!screen->drawings().isEmpty());
    button = screen->findChild<IconButton *>(u"setThumbnailsButton"_s);
    QVERIFY(button->isVisible());
    // Without a PDF there is nothing to manage: the sheet does not open.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestProjectDetailScreen::statusMenuUpdatesTheProject()
{
    ProjectDetailScreen *screen = openScreen();
    auto *banner = screen->findChild<ProjectBanner *>();
    // The project was created without a status, and the pill is expected to show inProgress.
    QCOMPARE(banner->statusPill()->status(), ProjectStatus::inProgress);
    QCOMPARE(banner->statusPill()->toolTip(), u"Change project status"_s);
    bool checkedCurrent = false;
    whenModal([&](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        QVERIFY(menu);
        checkedCurrent = menu->findChild<QAction *>(u"status_inProgress"_s)->isChecked();
        QAction *completed = menu->findChild<QAction *>(u"status_completed"_s);
        // The popup is closed before triggering, so the menu's loop ends and the mouse click below
        // returns.
        menu->close();
        completed->trigger();
    });
    QTest::mouseClick(banner->statusPill(), Qt::LeftButton);
    QVERIFY(checkedCurrent);
    QCOMPARE(
        m_app->providers()->projectsProvider().state().first().status, ProjectStatus::completed);
    QCOMPARE(screen->shownProject().status, ProjectStatus::completed);
    QCOMPARE(banner->statusPill()->status(), ProjectStatus::completed);
    QCOMPARE(AppToast::current()->title(), u"Status Updated"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"Project marked as Completed"_s);
    // Details text has two spaces between the part number and the revision.
    QCOMPARE(screen->findChild<QLabel *>(u"projectDetails"_s)->text(), u"P/N: GH-42  Rev: C"_s);

    // Gone from the list, the screen keeps showing the project it was opened with.
    m_app->providers()->projectsProvider().deleteProject(m_project.id);
    QCOMPARE(screen->shownProject().status, ProjectStatus::inProgress);
    QCOMPARE(screen->findChild<QLabel *>(u"projectName"_s)->text(), u"Gear Housing"_s);
}

void TestProjectDetailScreen::openingDrawingsAndTheDemo()
{
    const Drawing stored = storeDrawing(
        u"d1"_s, fixture(u"a.pdf"_s, fixtures::pdfWithPages(1)), DrawingType::pdf, 1);
    // Page 0 is chosen explicitly before opening, and the card's centre is then clicked to open
    // the drawing.
    ThumbnailChoices(Preferences::instance(), m_project.id).setPage(stored.id, 0);
    ProjectDetailScreen *screen = openScreen();
    DrawingGridView *grid = screen->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(0).center().toPoint());
    // Opening pushes the viewer onto the navigator, and pop must report that it removed it.
    auto *viewer = qobject_cast<DrawingViewerScreen *>(m_app->navigator()->top());
    QVERIFY(viewer);
    QCOMPARE(viewer->drawing(), stored);
    QCOMPARE(viewer->projectId(), m_project.id);
    QVERIFY(m_app->navigator()->pop());

    QStringList ids;
    // The demo is opened twice to compare the ids the two openings get.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(
            screen->findChild<QPushButton *>(u"openDemoDrawingButton"_s), Qt::LeftButton);
        auto *demo = qobject_cast<DrawingViewerScreen *>(m_app->navigator()->top());
        QVERIFY(demo);
        // The demo has no file path, is a single-page PNG, and is given its id from the project,
        // "demo_" followed by the project id.
        QCOMPARE(demo->drawing().name, u"Demo — Bracket Assembly"_s);
        QVERIFY(demo->drawing().filePath.isEmpty());
        QCOMPARE(demo->drawing().type, DrawingType::png);
        QCOMPARE(demo->drawing().pageCount, 1);
        ids.append(demo->drawing().id);
        m_app->navigator()->pop();
    }
    // The same id both times, so the balloons placed on it are found again; never stored.
    QCOMPARE(ids, (QStringList {u"demo_"_s + m_project.id, u"demo_"_s + m_project.id}));
    // Only the drawing stored above is in the database, so opening the demo stores nothing.
    QCOMPARE(m_db->getDrawingsForProject(m_project.id).size(), 1);
}

// Supplies main, creating the application object and running every test slot in declaration order.
QTEST_MAIN(TestProjectDetailScreen)
#include "tst_project_detail_screen.moc"
