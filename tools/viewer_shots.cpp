// Renders the drawing viewer offscreen to PNG files for review without a display:
//   markora_viewer_shots <out-dir> [annotations|focus|text-scale]
// For a dark and a light preset writes <preset>-default, -right-hidden, -bottom-hidden,
// -minimap, -bulk-bar, -summary-scan, -small-window and -three-pages (.png); with
// "annotations" only <preset>-annotations, -annotations-zoom, -annotation-text-dialog,
// -delete-annotation-dialog, -position-panel and -shape-panel; with "focus" only the keyboard
// focus: <preset>-focus-balloon (Tab three times, and the same enlarged round the balloon) and
// <preset>-focus-titlebar (Tab on past the last balloon, and the app bar enlarged) and
// <preset>-focus-canvas (Shift+Tab back onto the canvas, nothing selected); with
// "text-scale" only <preset>-text-scale: 1366 x 768 with the text scale at 1.2 and a balloon
// selected; with "results" only <preset>-results (result colours on, with the minimap, a
// measured result proposed and limits that disagree with their tolerances), <preset>-crosshair
// (the balloon tool's keyboard crosshair) and <preset>-results-report (the report's picture
// of the drawing).
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "models/project.h"
#include "providers/annotations_notifier.h"
#include "providers/app_theme_preset_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "screens/drawing_viewer_screen.h"
#include "services/inspection/inspection_colors.h"
#include "services/update/version_check_result.h"
#include "shot_support.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/canvas/annotation_overlay.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/drawing_canvas.h"
#include "widgets/export/drawing_capture.h"
#include "widgets/title_bar.h"
#include "widgets/viewer/viewer_bottom_panel.h"
#include "widgets/viewer/viewer_icon_button.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace markora;
using namespace Qt::StringLiterals;
using namespace markora::shots;

namespace {

// The macro is joined with the literal at compile time and names the fixture drawings folder.
const QString kDrawings = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings");

void waitForPage(DrawingViewerScreen *screen)
{
    (void)QTest::qWaitFor(
        [screen] {
            auto *canvas = qobject_cast<DrawingCanvas *>(screen->page());
            // Waiting ends once the canvas has a page image and rendering has stopped, or an error
            // is shown. When the page is not a DrawingCanvas, waiting ends at once. After 30 s it
            // ends anyway, and that result is ignored.
            return !canvas || (!canvas->pageImage().isNull() && !screen->isRendering())
                || !canvas->errorText().isEmpty();
        },
        30000);
    // The sharp copy of the page follows once the view rests; toasts leave.
    QTest::qWait(3200);
}

// Six balloons with fixed spots, shapes and colours. Later code relies on their order: index 1 and
// 2 are selected for shots, the last one in the annotations panels, and the first six get
// inspection results.
void placeBalloons(BalloonsNotifier &balloons)
{
    struct Spot
    {
        double x, y;
        BalloonShape shape;
        QRgb color;
    };
    const Spot spots[] = {
        {0.22, 0.25, BalloonShape::circle, 0xFFEF4444},
        {0.40, 0.30, BalloonShape::square, 0xFF38BDF8},
        {0.58, 0.42, BalloonShape::triangle, 0xFF10B981},
        {0.70, 0.62, BalloonShape::hexagon, 0xFFA855F7},
        {0.30, 0.66, BalloonShape::circle, 0xFFFB923C},
    };
    // Return values are discarded; a balloon that is not added shifts the indices used later.
    for (const Spot &spot : spots) {
        (void)balloons.addBalloon(
            {.color = spot.color, .x = spot.x, .y = spot.y, .shape = spot.shape});
    }
    (void)balloons.addBalloon(
        {.color = 0xFFFFD700, .x = 0.45, .y = 0.52, .rectWidth = 0.09, .rectHeight = 0.04});
}

void placeAnnotations(AnnotationsNotifier &annotations)
{
    const auto add = [&](AnnotationType type, double x1, double y1, double x2, double y2,
                         const std::optional<QString> &text = std::nullopt) {
        // Every annotation is built with 0 as newAnnotation's second argument.
        annotations.addAnnotation(annotations.newAnnotation(type, 0, x1, y1, x2, y2, text));
    };
    // A text annotation is given with equal start and end points, so it sits at one spot.
    add(AnnotationType::text, 0.16, 0.16, 0.16, 0.16, u"Deburr all edges 0.2 x 45°"_s);
    add(AnnotationType::arrow, 0.20, 0.19, 0.30, 0.30);
    add(AnnotationType::highlight, 0.56, 0.62, 0.70, 0.70);
    add(AnnotationType::rectangle, 0.62, 0.22, 0.80, 0.38);
}

// The annotation layer, its text dialog and the two side panels.
bool shootAnnotations(MarkoraApp &root, const Drawing &single, const QString &projectId,
    const QString &name, const QDir &out)
{
    bool ok = true;
    // The 250 ms wait lets the last change paint before the whole window is grabbed.
    const auto shoot = [&](const QString &shot) {
        QTest::qWait(250);
        ok = save(root.grab(), out.filePath(name + u"-"_s + shot + u".png"_s)) && ok;
    };
    ViewerNotifier &viewer = root.providers()->viewerProvider();
    auto *screen = new DrawingViewerScreen(root.context(), single, projectId);
    root.navigator()->replace(screen, Transition::none);
    waitForPage(screen);
    viewer.setTool(ToolMode::annotateRect);
    AnnotationOverlay *layer = screen->annotationOverlay();
    // Captured once while the page is fitted; later clicks reuse it after fitToScreen restores
    // that view.
    const QTransform toWidget = screen->transformation().canvasToView();
    const QPoint from = toWidget.map(QPointF(260, 470)).toPoint();
    const QPoint to = toWidget.map(QPointF(420, 560)).toPoint();
    // The press and five moves each cover a fifth of the span; for example, i = 3 puts the pointer
    // three fifths of the way from canvas (260, 470) to (420, 560). The shot comes before the
    // release, so the rectangle is caught while it is being drawn.
    QTest::mousePress(layer, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(layer, from + (to - from) * i / 5);
    shoot(u"annotations"_s);
    QTest::mouseRelease(layer, Qt::LeftButton, Qt::NoModifier, to);
    viewer.setTool(ToolMode::select);

    // Close up on the text and the arrow.
    screen->transformation().setValue(QTransform::fromTranslate(-420, -120).scale(2.6, 2.6));
    QTest::qWait(600);
    shoot(u"annotations-zoom"_s);
    screen->fitToScreen();
    QTest::qWait(400);

    viewer.setTool(ToolMode::annotateText);
    QTest::mouseClick(
        layer, Qt::LeftButton, Qt::NoModifier, toWidget.map(QPointF(700, 150)).toPoint());
    QTest::qWait(300);
    // The text tool's click should open a modal dialog; if none appears, this shot is skipped
    // without failing.
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        QTest::keyClicks(dialog->focusWidget(), u"Check thread depth"_s);
        QTest::qWait(250);
        // The dialog is a window of its own.
        ok = save(dialog->grab(), out.filePath(name + u"-annotation-text-dialog.png"_s)) && ok;
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    }
    viewer.setTool(ToolMode::select);

    // A tap on the highlight in the select tool asks before deleting it.
    QTest::qWait(600); // no double click with the tap before
    QTest::mouseClick(screen->overlay(), Qt::LeftButton, Qt::NoModifier,
        toWidget.map(QPointF(756, 594)).toPoint());
    QTest::qWait(300);
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        ok = save(dialog->grab(), out.filePath(name + u"-delete-annotation-dialog.png"_s)) && ok;
        // Escape dismisses the confirmation, so the highlight stays.
        QTest::keyClick(dialog, Qt::Key_Escape);
    }

    const QList<Balloon> balloons = root.providers()->balloonsProvider(single.id).state();
    // The last balloon is the rectangle one added last by placeBalloons.
    viewer.selectBalloon(balloons.last());
    screen->setBottomPanelShown(false);
    // The tiles are found by object name.
    QTest::mouseClick(screen->findChild<ViewerIconButton *>(u"positionTile"_s), Qt::LeftButton);
    QTest::qWait(500);
    shoot(u"position-panel"_s);
    QTest::mouseClick(screen->findChild<ViewerIconButton *>(u"shapeTile"_s), Qt::LeftButton);
    QTest::qWait(500);
    shoot(u"shape-panel"_s);
    // The shape tile is clicked once more, and the bottom panel is shown again, before returning.
    QTest::mouseClick(screen->findChild<ViewerIconButton *>(u"shapeTile"_s), Qt::LeftButton);
    screen->setBottomPanelShown(true);
    return ok;
}

} // namespace

// The keyboard focus on a balloon reached by Tab, then on the control after the canvas.
bool shootFocus(MarkoraApp &root, const Drawing &drawing, const QString &projectId,
    const QString &name, const QDir &out)
{
    auto *screen = new DrawingViewerScreen(root.context(), drawing, projectId);
    root.navigator()->replace(screen, Transition::none);
    // Tab only moves focus inside the active window, so the window is activated before the keys
    // are sent.
    root.activateWindow();
    (void)QTest::qWaitForWindowActive(&root);
    waitForPage(screen);
    bool ok = true;
    // Crops an area and scales it up three times; for example, a 200 x 100 area becomes 600 x 300.
    const auto enlarged = [](const QPixmap &whole, const QRect &area) {
        return whole.copy(area).scaled(
            area.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::qWait(250);
    QPixmap whole = root.grab();
    ok = save(whole, out.filePath(name + u"-focus-balloon.png"_s)) && ok;
    // Only when the Tabs selected a balloon. Its callout is padded by 60 px on each side and 40 px
    // above and below, then mapped into root coordinates, because whole is a grab of root.
    if (const std::optional<Balloon> selected = screen->session().selectedBalloon()) {
        BalloonOverlay *overlay = screen->overlay();
        const QRect ring
            = overlay->calloutRect(*selected).toAlignedRect().adjusted(-60, -40, 60, 40);
        const QRect inRoot(overlay->mapTo(&root, ring.topLeft()), ring.size());
        ok = save(enlarged(whole, inRoot), out.filePath(name + u"-focus-balloon-zoom.png"_s)) && ok;
    }
    // Past the last balloon the focus leaves the canvas for the app bar.
    for (int i = 0; i < 8 && screen->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::qWait(250);
    whole = root.grab();
    ok = save(whole, out.filePath(name + u"-focus-titlebar.png"_s)) && ok;
    if (QWidget *focused = QApplication::focusWidget()) {
        // The zoom covers the focused widget plus 80 px on each side and 12 px above and below,
        // which is why 160 x 24 is added to its size.
        const QRect around(
            focused->mapTo(&root, QPoint(-80, -12)), focused->size() + QSize(160, 24));
        ok = save(enlarged(whole, around), out.filePath(name + u"-focus-titlebar-zoom.png"_s))
            && ok;
    }
    // Shift+Tab comes back to the canvas itself, before its first balloon.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::qWait(250);
    ok = save(root.grab(), out.filePath(name + u"-focus-canvas.png"_s)) && ok;
    return ok;
}

// Results on the balloons: pass, fail, n/a and pending, samples that propose another result,
// and one record whose limits were stored before they followed the tolerances.
bool shootResults(MarkoraApp &root, const Drawing &single, const QString &projectId,
    const QString &name, const QDir &out)
{
    bool ok = true;
    BalloonsNotifier &balloons = root.providers()->balloonsProvider(single.id);
    const QList<Balloon> list = balloons.state();
    const InspectionStatus statuses[]
        = {InspectionStatus::pass, InspectionStatus::fail, InspectionStatus::pending,
            InspectionStatus::na, InspectionStatus::pass, InspectionStatus::pending};
    // The statuses follow balloon order, for at most six balloons. 12.50 with ±0.100 gives limits
    // 12.400 to 12.600. Index 5 stores 12.580 as its upper limit, so it disagrees with its
    // tolerance. Index 2 gets a second sample of 12.62, above 12.600.
    for (qsizetype i = 0; i < list.size() && i < 6; ++i) {
        InspectionData record = *list.at(i).inspectionData;
        record.status = statuses[i];
        record.nominalValue = u"12.50"_s;
        record.tolerancePlus = u"+0.100"_s;
        record.toleranceMinus = u"-0.100"_s;
        record.upperLimit = i == 5 ? u"12.580"_s : u"12.600"_s;
        record.lowerLimit = u"12.400"_s;
        record.supplier1 = u"12.51"_s;
        record.supplier2 = i == 2 ? u"12.62"_s : u"12.49"_s;
        balloons.updateInspection(record);
    }
    ViewerNotifier &viewer = root.providers()->viewerProvider();
    // Result colours are turned on only if they were off; the toggle at the end turns them off
    // again.
    if (!viewer.state().showResultColours)
        viewer.toggleResultColours();
    auto *screen = new DrawingViewerScreen(root.context(), single, projectId);
    root.navigator()->replace(screen, Transition::none);
    waitForPage(screen);
    screen->setMinimapShown(true);
    // Index 2 is the pending balloon with the 12.62 sample.
    viewer.selectBalloon(balloons.state().at(2));
    QTest::qWait(800);
    ok = save(root.grab(), out.filePath(name + u"-results.png"_s)) && ok;
    screen->setMinimapShown(false);

    // In the balloon tool, Return on the focused screen brings up the keyboard crosshair, and four
    // Shift+Right presses move it before the shot. Escape leaves the crosshair.
    viewer.setTool(ToolMode::addBalloon);
    screen->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen, Qt::Key_Return);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(screen, Qt::Key_Right, Qt::ShiftModifier);
    QTest::qWait(250);
    ok = save(root.grab(), out.filePath(name + u"-crosshair.png"_s)) && ok;
    QTest::keyClick(screen, Qt::Key_Escape);

    // The report picture takes the balloons with result colours and, when the page is a
    // DrawingCanvas, its rendered page image.
    DrawingCapture::Inputs inputs;
    inputs.balloons = inspection::withResultColours(balloons.state());
    if (auto *canvas = qobject_cast<DrawingCanvas *>(screen->page()))
        inputs.page = canvas->pageImage();
    ok = DrawingCapture::render(inputs).save(out.filePath(name + u"-results-report.png"_s)) && ok;
    viewer.toggleResultColours();
    return ok;
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    // TMPDIR points into the scratch folder, so temporary files made after this point land there
    // and are removed on exit.
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerEmbedded();
    const QStringList args = QCoreApplication::arguments();
    const QDir out(args.size() > 1 ? args.at(1) : u"shots"_s);
    QDir().mkpath(out.path());

    // A fresh database in the scratch folder each run.
    DatabaseService database(scratch.filePath(u"shots.db"_s));
    MarkoraApp::Options options;
    // noCheck answers at once with an empty result.
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = &database;
    const QString mode = args.size() > 2 ? args.at(2) : QString();
    // The text scale is set in the options before MarkoraApp is constructed with them.
    if (mode == u"text-scale"_s)
        options.textScale = 1.2;
    MarkoraApp root(options, nullptr);
    root.resize(1440, 900);
    root.show();

    // Fixed ids and dates keep the data in every run the same.
    const Project project {.id = u"shots-project"_s,
        .name = u"Bracket Assembly"_s,
        .createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
        .updatedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    root.providers()->projectsProvider().addProject(project);
    const Drawing single {.id = u"shots-single"_s,
        .projectId = project.id,
        .name = u"aufspannung.pdf"_s,
        .filePath = kDrawings + u"/edocr2/aufspannung.pdf"_s,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    // A three-page drawing, used only by the default set's last shot.
    const Drawing three {.id = u"shots-three"_s,
        .projectId = project.id,
        .name = u"nist_ftc_06_asme1_rd.pdf"_s,
        .filePath = kDrawings + u"/nist/nist_ftc_06_asme1_rd.pdf"_s,
        .type = DrawingType::pdf,
        .pageCount = 3,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    database.insertDrawing(single);
    database.insertDrawing(three);
    // Both drawings get the same six balloons.
    placeBalloons(root.providers()->balloonsProvider(single.id));
    placeBalloons(root.providers()->balloonsProvider(three.id));
    const bool annotationsOnly = args.size() > 2 && args.at(2) == u"annotations"_s;
    const bool focusOnly = args.size() > 2 && args.at(2) == u"focus"_s;
    // Annotations are placed only in the annotations mode.
    if (annotationsOnly)
        placeAnnotations(root.providers()->annotationsProvider(single.id));

    bool ok = true;
    for (const auto &[preset, name] : {std::pair {AppThemePreset::aerospaceDark, u"dark"_s},
             std::pair {AppThemePreset::blueprintLight, u"light"_s}}) {
        root.themePreset()->setPreset(preset);
        const auto shoot = [&](const QString &shot) {
            QTest::qWait(250);
            ok = save(root.grab(), out.filePath(name + u"-"_s + shot + u".png"_s)) && ok;
        };
        // Each mode takes its shots for this preset and then skips the default set. A mode that
        // matches none of them falls through to the default set.
        if (annotationsOnly) {
            ok = shootAnnotations(root, single, project.id, name, out) && ok;
            continue;
        }
        if (focusOnly) {
            ok = shootFocus(root, single, project.id, name, out) && ok;
            continue;
        }
        if (mode == u"results"_s) {
            ok = shootResults(root, single, project.id, name, out) && ok;
            continue;
        }
        if (mode == u"text-scale"_s) {
            // The window stays at 1366 x 768 for both presets in this mode, since it is never
            // resized back.
            root.resize(1366, 768);
            auto *screen = new DrawingViewerScreen(root.context(), single, project.id);
            root.navigator()->replace(screen, Transition::none);
            waitForPage(screen);
            root.providers()->viewerProvider().selectBalloon(
                root.providers()->balloonsProvider(single.id).state().at(2));
            shoot(u"text-scale"_s);
            continue;
        }
        ViewerNotifier &viewer = root.providers()->viewerProvider();

        auto *screen = new DrawingViewerScreen(root.context(), single, project.id);
        root.navigator()->replace(screen, Transition::none);
        waitForPage(screen);
        // The second balloon is selected for the default shot and for the panel shots that follow.
        viewer.selectBalloon(root.providers()->balloonsProvider(single.id).state().at(1));
        shoot(u"default"_s);

        screen->setRightPanelShown(false);
        shoot(u"right-hidden"_s);
        screen->setRightPanelShown(true);
        screen->setBottomPanelShown(false);
        shoot(u"bottom-hidden"_s);
        screen->setBottomPanelShown(true);
        screen->setMinimapShown(true);
        QTest::qWait(600);
        shoot(u"minimap"_s);
        screen->setMinimapShown(false);

        viewer.selectBalloon(std::nullopt);
        // Nothing is selected, so Ctrl+A selects every balloon and brings up the bulk bar; the 2.6
        // s wait lets it settle.
        QTest::keyClick(screen, Qt::Key_A, Qt::ControlModifier);
        QTest::qWait(2600);
        shoot(u"bulk-bar"_s);
        QTest::keyClick(screen, Qt::Key_Escape);

        // The summary tab is opened under a continuous region scan; Escape ends the scan after the
        // shot.
        screen->findChild<ViewerBottomPanel *>()->setCurrentTab(ViewerBottomPanel::Tab::summary);
        viewer.setTool(ToolMode::scanRegion);
        screen->session().setContinuousScan(true);
        shoot(u"summary-scan"_s);
        QTest::keyClick(screen, Qt::Key_Escape);

        // The smallest common laptop screen: the tool bar scrolls with arrows.
        root.resize(1366, 768);
        shoot(u"small-window"_s);
        // Restored so the three-page shot has the full size.
        root.resize(1440, 900);

        auto *pages = new DrawingViewerScreen(root.context(), three, project.id);
        root.navigator()->replace(pages, Transition::none);
        waitForPage(pages);
        // Ctrl+A selects the balloons across the three-page drawing.
        QTest::keyClick(pages, Qt::Key_A, Qt::ControlModifier);
        QTest::qWait(2600);
        shoot(u"three-pages"_s);
        QTest::keyClick(pages, Qt::Key_Escape);
    }
    return ok ? 0 : 1;
}
