// Renders the project detail screen and its dialogs offscreen to PNG files for review without
// a display:   markora_detail_shots <out-dir> [--preset NAME] [--text-scale FACTOR]
// Writes: detail-empty, detail-cards, detail-list, detail-light, thumbnail-manager,
// page-picker, revisions-three, revisions-empty, new-revision, first-article,
// first-article-light (.png).
#include "common/preferences.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/app_theme_preset_notifier.h"
#include "providers/drawings_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/project_detail_screen.h"
#include "services/thumbnails/page_thumbnail_cache.h"
#include "services/thumbnails/thumbnail_choices.h"
#include "shot_support.h"
#include "widgets/project_detail/drawing_grid_view.h"
#include "widgets/project_detail/first_article_sheet.h"
#include "widgets/project_detail/pdf_thumbnail.h"
#include "widgets/project_detail/thumbnail_manager_sheet.h"
#include "widgets/project_detail/thumbnail_page_picker.h"
#include "widgets/revisions/new_revision_dialog.h"
#include "widgets/revisions/revision_history_dialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace markora;
using namespace Qt::StringLiterals;
using namespace markora::shots;

namespace {

// The fixture drawings folder, built from the build-time shared directory.
const QString drawingsDir = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings");

// Polls every 20 ms until done() is true or ms milliseconds pass (15 s by default). A timeout is
// not reported, and the caller goes on with whatever state it has.
void waitFor(const std::function<bool()> &done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
}

// True when every PdfThumbnail under root either has an empty visible region or has left the
// loading state. A root with no thumbnails counts as loaded.
bool thumbnailsLoaded(const QWidget *root)
{
    const auto thumbs = root->findChildren<PdfThumbnail *>();
    return std::all_of(thumbs.begin(), thumbs.end(), [](const PdfThumbnail *t) {
        // Pages scrolled out of view never load: they are never painted.
        return t->visibleRegion().isEmpty() || t->state() != PdfThumbnail::State::loading;
    });
}

// A raster drawing made from a real page, so the PNG card shows a drawing.
QString makePng(const QString &folder)
{
    // Asks the shared thumbnail cache for page 0 of a fixture PDF, waits for the callback, and
    // saves the image as "Flange Detail.png". That name is also the card name of the PNG drawing.
    QImage page;
    bool done = false;
    // A stack object used as the context for the request, so it lives only as long as this
    // function.
    QObject receiver;
    PageThumbnailCache::instance().request(
        drawingsDir + u"/edocr2/elevator_bottom.pdf"_s, 0, {}, &receiver, [&](const QImage &image) {
            page = image;
            done = true;
        });
    // If no image arrives within 15 s, page stays null and the save fails, but the path is still
    // returned and the card shows a file that is not there.
    waitFor([&] { return done; });
    const QString path = QDir(folder).filePath(u"Flange Detail.png"_s);
    page.save(path);
    return path;
}

// The third revision has an empty description and author, so the dialog also shows blank cells.
QList<RevisionEntry> threeRevisions()
{
    return {
        {u"001"_s, u"Initial release"_s, QDateTime(QDate(2024, 11, 4), QTime(9, 0)),
            u"M. Keller"_s},
        {u"002"_s, u"Bore tolerance tightened to H7 after first-article review"_s,
            QDateTime(QDate(2025, 1, 17), QTime(9, 0)), u"A. Osei"_s},
        {u"003"_s, {}, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), {}},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // scratch is created before TMPDIR is changed, so it sits in the real temporary folder, and
    // the thumbnail cache is then placed inside it.
    QTemporaryDir scratch;
    // A fresh thumbnail cache for every run, so the shots show what a first start shows.
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    // The application is built only after the environment variables are in place, since both are
    // read at startup.
    QApplication app(argc, argv);
    // The application name is set before test mode, so the test paths are derived under this name.
    QCoreApplication::setApplicationName(QStringLiteral("Markora"));
    QStandardPaths::setTestModeEnabled(true);

    QCommandLineParser parser;
    parser.addPositionalArgument(
        QStringLiteral("out-dir"), QStringLiteral("folder for the PNG files"));
    parser.addOption(
        {QStringLiteral("preset"), QStringLiteral("theme preset"), QStringLiteral("name")});
    parser.addOption({QStringLiteral("text-scale"), QStringLiteral("text scale (0.8 to 1.2)"),
        QStringLiteral("factor")});
    parser.addHelpOption();
    parser.process(app);
    // Exactly one output folder is required; otherwise the help text is shown and the program
    // exits with code 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QDir out(parser.positionalArguments().first());
    QDir().mkpath(out.path());

    DatabaseService database(scratch.filePath(u"shots.db"_s));
    MarkoraApp::Options options;
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = &database;
    if (parser.isSet(u"text-scale"_s))
        options.textScale = parser.value(u"text-scale"_s).toDouble();
    MarkoraApp root(options, nullptr);
    root.resize(1280, 800);
    // enumFromName gives an empty optional for a name it does not know; the default preset is
    // aerospaceDark.
    const auto preset = enumFromName<AppThemePreset>(
        parser.isSet(u"preset"_s) ? parser.value(u"preset"_s) : u"aerospaceDark"_s);
    // An unknown preset stops the run with code 2 before any shot is taken.
    if (!preset) {
        std::fprintf(stderr, "unknown preset\n");
        return 2;
    }
    root.themePreset()->setPreset(*preset);
    root.show();

    Project project {.id = u"shots-project"_s,
        .name = u"Bracket Assembly Demo"_s,
        .partNumber = u"BKT-2024-001"_s,
        .revision = u"B"_s,
        .customer = u"Corvel Aerospace Engineering"_s,
        .status = ProjectStatus::underReview,
        .createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
        .updatedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
        .notes = u"First article for the Q2 lot; customer wants AS9102 forms."_s};
    root.providers()->projectsProvider().addProject(project);
    // The second project is a copy with its own id and no notes. Nothing is added to it, so it
    // shows the empty state.
    Project empty = project;
    empty.id = u"shots-empty"_s;
    empty.name = u"Sensor Mount Plate"_s;
    empty.partNumber = u"SMP-77"_s;
    empty.revision = u"A"_s;
    empty.status = ProjectStatus::inProgress;
    empty.notes = std::nullopt;
    root.providers()->projectsProvider().addProject(empty);

    bool ok = true;
    // Resizes the window, replaces the navigator's top screen with a new detail screen without
    // animation, waits for its grid thumbnails to settle, and grabs the whole window. The screen
    // is returned so later steps can read its drawings and choices.
    const auto shootScreen = [&](const Project &p, const QString &name, QSize size) {
        root.resize(size);
        auto *screen = new ProjectDetailScreen(root.context(), p);
        root.navigator()->replace(screen, Transition::none);
        QTest::qWait(50);
        waitFor([&] { return screen->grid()->thumbnailsSettled(); });
        QTest::qWait(50);
        // save runs before ok is tested, so every shot is still written after an earlier one
        // fails; ok only records that a failure happened.
        ok = save(root.grab(), out.filePath(name)) && ok;
        return screen;
    };

    // Taken before any drawings exist.
    shootScreen(empty, u"detail-empty.png"_s, {1280, 800});

    // The drawings provider for the project's id; drawings added to it are the ones the detail
    // screen lists.
    DrawingsNotifier &drawings = root.providers()->drawingsProvider(project.id);
    const QDateTime imported(QDate(2025, 3, 12), QTime(10, 30));
    // Six drawings: a 5-page PDF, a PNG made from a real page, one with no file path, a
    // single-page PDF, a 4-page PDF and one whose file is never created.
    drawings.addDrawing({.id = u"d-nist"_s,
        .projectId = project.id,
        .name = u"nist_ftc_10_asme1_rb"_s,
        .filePath = drawingsDir + u"/nist/nist_ftc_10_asme1_rb.pdf"_s,
        .type = DrawingType::pdf,
        .pageCount = 5,
        .importedAt = imported});
    drawings.addDrawing({.id = u"d-png"_s,
        .projectId = project.id,
        .name = u"Flange Detail"_s,
        .filePath = makePng(scratch.path()),
        .type = DrawingType::png,
        .pageCount = 1,
        .importedAt = imported.addDays(1)});
    // No filePath is set, so this card is shown without a file behind it.
    drawings.addDrawing({.id = u"d-demo"_s,
        .projectId = project.id,
        .name = u"Demo — Bracket Assembly"_s,
        .type = DrawingType::png,
        .pageCount = 1,
        .importedAt = imported.addDays(2)});
    drawings.addDrawing({.id = u"d-single"_s,
        .projectId = project.id,
        .name = u"aufspannung"_s,
        .filePath = drawingsDir + u"/edocr2/aufspannung.pdf"_s,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = imported.addDays(3)});
    drawings.addDrawing({.id = u"d-icon"_s,
        .projectId = project.id,
        .name = u"nist_ftc_07_asme1_rd"_s,
        .filePath = drawingsDir + u"/nist/nist_ftc_07_asme1_rd.pdf"_s,
        .type = DrawingType::pdf,
        .pageCount = 4,
        .importedAt = imported.addDays(4)});
    // The path is inside scratch but no file is ever written there.
    drawings.addDrawing({.id = u"d-missing"_s,
        .projectId = project.id,
        .name = u"moved_away"_s,
        .filePath = scratch.filePath(u"moved_away.pdf"_s),
        .type = DrawingType::pdf,
        .pageCount = 3,
        .importedAt = imported.addDays(5)});
    {
        // The thumbnail choices are made in their own block, before any detail screen for this
        // project is built.
        ThumbnailChoices choices(Preferences::instance(), project.id);
        choices.setPage(u"d-nist"_s, 1);
        choices.setIcon({u"d-icon"_s}, 14);
    }

    // screen is kept because the thumbnail manager below reads its drawings and choices.
    ProjectDetailScreen *screen = shootScreen(project, u"detail-cards.png"_s, {1280, 800});
    // The narrower 700-pixel width is used for the detail-list shot.
    shootScreen(project, u"detail-list.png"_s, {700, 800});
    // The 300 ms waits after a preset change give the new theme time to reach the open widgets
    // before the next grab.
    root.themePreset()->setPreset(AppThemePreset::blueprintLight);
    QTest::qWait(300);
    screen = shootScreen(project, u"detail-light.png"_s, {1280, 800});
    root.themePreset()->setPreset(*preset);
    QTest::qWait(300);
    // This shoots detail-cards again in the original preset, overwriting the first file, and
    // leaves screen pointing at this last screen.
    screen = shootScreen(project, u"detail-cards.png"_s, {1280, 800});

    // The first-article sheet in both themes, filled in as an inspector would.
    {
        // The first-article sheet is filled with a partial scope, two materials (the second with a
        // supplier code but no certificate) and one test.
        const FirstArticle facts {.serialNumber = u"SN-0042"_s,
            .reportNumber = u"FAI-2027-014"_s,
            .purchaseOrder = u"PO-5531"_s,
            .supplierCode = u"SUP-88"_s,
            .processReference = u"Router R-7, op 10–40"_s,
            .scope = FirstArticle::Scope::partial,
            .partialReason = u"Baseline BKT-2024-001 rev A; hole pattern moved"_s,
            .materials = {FirstArticleMaterial {.name = u"Al 7075-T6 plate"_s,
                              .specification = u"AMS 4045"_s,
                              .code = u"M1"_s,
                              .customerApproval = u"Yes"_s,
                              .certificate = u"CoC-77"_s},
                FirstArticleMaterial {.name = u"Anodise type II"_s,
                    .specification = u"MIL-A-8625"_s,
                    .supplierCode = u"SP-12"_s,
                    .customerApproval = u"Yes"_s}},
            .tests
            = {FirstArticleTest {.procedure = u"FT-3 leak test"_s, .acceptanceReport = u"AR-1"_s}}};
        // The sheet is built inside the loop, after the preset is switched, so each copy is made
        // under its own theme.
        for (const auto &[shotPreset, name] : {std::pair(*preset, u"first-article.png"_s),
                 std::pair(AppThemePreset::blueprintLight, u"first-article-light.png"_s)}) {
            root.themePreset()->setPreset(shotPreset);
            QTest::qWait(300);
            FirstArticleSheet sheet(facts, &root);
            sheet.show();
            QTest::qWait(50);
            ok = save(sheet.grab(), out.filePath(name)) && ok;
        }
        // The chosen preset is restored for the remaining shots.
        root.themePreset()->setPreset(*preset);
        QTest::qWait(300);
    }

    // The thumbnail manager over the dimmed screen, as it shows at the bottom of the window.
    {
        // Only PDF drawings are handed to the thumbnail manager.
        QList<Drawing> pdfs;
        for (const Drawing &d : screen->drawings()) {
            if (d.type == DrawingType::pdf)
                pdfs.append(d);
        }
        ThumbnailManagerSheet sheet(screen->thumbnailChoices(), pdfs, &root);
        // The sheet is placed over the whole window area.
        sheet.placeOver(QRect(QPoint(0, 0), root.size()));
        sheet.show();
        waitFor([&] { return thumbnailsLoaded(&sheet); });
        QTest::qWait(50);
        // The window is grabbed, dimmed with black at alpha 100, and the sheet's own grab is then
        // painted at its geometry.
        QPixmap composed = root.grab();
        {
            QPainter p(&composed);
            p.fillRect(composed.rect(), QColor(0, 0, 0, 100));
            p.drawPixmap(sheet.geometry().topLeft(), sheet.grab());
        }
        ok = save(composed, out.filePath(u"thumbnail-manager.png"_s)) && ok;
    }
    {
        // The picker is given the same 5-page PDF as the d-nist drawing.
        ThumbnailPagePicker picker(drawingsDir + u"/nist/nist_ftc_10_asme1_rb.pdf"_s, 5, 1, &root);
        picker.show();
        waitFor([&] { return thumbnailsLoaded(&picker); });
        QTest::qWait(50);
        ok = save(picker.grab(), out.filePath(u"page-picker.png"_s)) && ok;
    }
    {
        Drawing drawing {
            .id = u"d-nist"_s, .name = u"nist_ftc_10_asme1_rb"_s, .revisions = threeRevisions()};
        // Both revision dialogs get a fixed 560 × 520 size, so the two shots can be compared side
        // by side.
        RevisionHistoryDialog three(drawing, {}, &root);
        three.resize(560, 520);
        three.show();
        QTest::qWait(50);
        ok = save(three.grab(), out.filePath(u"revisions-three.png"_s)) && ok;
        // The revisions are cleared so the second dialog shows its empty state.
        drawing.revisions.clear();
        RevisionHistoryDialog none(drawing, {}, &root);
        none.resize(560, 520);
        none.show();
        QTest::qWait(50);
        ok = save(none.grab(), out.filePath(u"revisions-empty.png"_s)) && ok;
        NewRevisionDialog add(&root);
        add.show();
        QTest::qWait(50);
        ok = save(add.grab(), out.filePath(u"new-revision.png"_s)) && ok;
    }
    // Exit code 1 means at least one PNG could not be saved.
    return ok ? 0 : 1;
}
