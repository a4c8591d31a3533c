// Renders the drawing viewer offscreen to PNG files for review without a display:
//   markora_viewer_shots <out-dir>
// For a dark and a light preset writes <preset>-default, -right-hidden, -bottom-hidden,
// -minimap, -bulk-bar, -three-pages and -summary (.png).
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "models/project.h"
#include "providers/app_theme_preset_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "screens/drawing_viewer_screen.h"
#include "services/update/version_check_result.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/canvas/drawing_canvas.h"
#include "widgets/viewer/viewer_bottom_panel.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

const QString kDrawings = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings");

QCoro::Task<VersionCheckResult> noCheck()
{
    co_return VersionCheckResult{};
}

bool save(const QPixmap &pixmap, const QString &file)
{
    if (pixmap.save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

void waitForPage(DrawingViewerScreen *screen)
{
    (void)QTest::qWaitFor([screen] {
        auto *canvas = qobject_cast<DrawingCanvas *>(screen->page());
        return !canvas || (!canvas->pageImage().isNull() && !screen->isRendering())
               || !canvas->errorText().isEmpty();
    }, 30000);
    // The sharp copy of the page follows once the view rests; toasts leave.
    QTest::qWait(3200);
}

void placeBalloons(BalloonsNotifier &balloons)
{
    struct Spot
    {
        double x, y;
        BalloonShape shape;
        QRgb color;
    };
    const Spot spots[] = {
        {0.22, 0.25, BalloonShape::circle, 0xFFEF4444},  {0.40, 0.30, BalloonShape::square, 0xFF38BDF8},
        {0.58, 0.42, BalloonShape::triangle, 0xFF10B981}, {0.70, 0.62, BalloonShape::hexagon, 0xFFA855F7},
        {0.30, 0.66, BalloonShape::circle, 0xFFFB923C},
    };
    for (const Spot &spot : spots) {
        (void)balloons.addBalloon({.color = spot.color, .x = spot.x, .y = spot.y,
                                   .shape = spot.shape});
    }
    (void)balloons.addBalloon({.color = 0xFFFFD700, .x = 0.45, .y = 0.52,
                               .rectWidth = 0.09, .rectHeight = 0.04});
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerEmbedded();
    const QStringList args = QCoreApplication::arguments();
    const QDir out(args.size() > 1 ? args.at(1) : u"shots"_s);
    QDir().mkpath(out.path());

    DatabaseService database(scratch.filePath(u"shots.db"_s));
    MarkoraApp::Options options;
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = &database;
    MarkoraApp root(options, nullptr);
    root.resize(1440, 900);
    root.show();

    const Project project{.id = u"shots-project"_s,
                          .name = u"Bracket Assembly"_s,
                          .createdAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
                          .updatedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    root.providers()->projectsProvider().addProject(project);
    const Drawing single{.id = u"shots-single"_s, .projectId = project.id,
                         .name = u"aufspannung.pdf"_s,
                         .filePath = kDrawings + u"/edocr2/aufspannung.pdf"_s,
                         .type = DrawingType::pdf, .pageCount = 1,
                         .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    const Drawing three{.id = u"shots-three"_s, .projectId = project.id,
                        .name = u"nist_ftc_06_asme1_rd.pdf"_s,
                        .filePath = kDrawings + u"/nist/nist_ftc_06_asme1_rd.pdf"_s,
                        .type = DrawingType::pdf, .pageCount = 3,
                        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    database.insertDrawing(single);
    database.insertDrawing(three);
    placeBalloons(root.providers()->balloonsProvider(single.id));
    placeBalloons(root.providers()->balloonsProvider(three.id));

    bool ok = true;
    for (const auto &[preset, name] :
         {std::pair{AppThemePreset::aerospaceDark, u"dark"_s},
          std::pair{AppThemePreset::blueprintLight, u"light"_s}}) {
        root.themePreset()->setPreset(preset);
        const auto shoot = [&](const QString &shot) {
            QTest::qWait(250);
            ok = save(root.grab(), out.filePath(name + u"-"_s + shot + u".png"_s)) && ok;
        };
        ViewerNotifier &viewer = root.providers()->viewerProvider();

        auto *screen = new DrawingViewerScreen(root.context(), single, project.id);
        root.navigator()->replace(screen, Transition::none);
        waitForPage(screen);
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
        QTest::keyClick(screen, Qt::Key_A, Qt::ControlModifier);
        QTest::qWait(2600);
        shoot(u"bulk-bar"_s);
        QTest::keyClick(screen, Qt::Key_Escape);

        screen->findChild<ViewerBottomPanel *>()->setCurrentTab(ViewerBottomPanel::Tab::summary);
        viewer.setTool(ToolMode::scanRegion);
        screen->session().setContinuousScan(true);
        shoot(u"summary-scan"_s);
        QTest::keyClick(screen, Qt::Key_Escape);

        auto *pages = new DrawingViewerScreen(root.context(), three, project.id);
        root.navigator()->replace(pages, Transition::none);
        waitForPage(pages);
        QTest::keyClick(pages, Qt::Key_A, Qt::ControlModifier);
        QTest::qWait(2600);
        shoot(u"three-pages"_s);
        QTest::keyClick(pages, Qt::Key_Escape);
    }
    return ok ? 0 : 1;
}
