// Renders the drawing viewer's controls offscreen to PNG files for review without a display:
//   markora_viewer_widget_shots <out-dir>
// Writes, for a dark and a light preset (<preset>-<name>.png): toolbar, toolbar-recognition-menu,
// toolbar-color-panel, toolbar-short, layers, page-navigator, bulk-bar, bulk-bar-narrow,
// minimap, minimap-collapsed, minimap-placeholder, shortcuts-recording, position-panel-200,
// position-panel-360, shape-panel-200 (the side panels at their narrowest and a wide width).
#include "common/preferences.h"
#include "controllers/transformation_controller.h"
#include "providers/shortcuts_notifier.h"
#include "providers/viewer_notifier.h"
#include "theme/active_theme.h"
#include "theme/app_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/viewer/bulk_action_bar.h"
#include "widgets/viewer/drawing_toolbar.h"
#include "widgets/viewer/keyboard_shortcuts_dialog.h"
#include "widgets/viewer/layer_panel.h"
#include "widgets/viewer/page_navigator.h"
#include "widgets/viewer/pdf_minimap.h"
#include "widgets/viewer/position_panel.h"
#include "widgets/viewer/shape_color_panel.h"
#include "widgets/viewer/shortcut_badge.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Set once in main, from the first argument or "shots" when none is given; every save builds its
// file path from it.
QString g_out;

// Replaces the active theme, the application palette and the style sheet together, so controls
// created afterwards pick up all three; shots keep this preset until the next call.
void applyPreset(AppThemePreset preset)
{
    const AppTheme theme = AppTheme::buildTheme(preset);
    ActiveTheme::instance().setTheme(theme);
    qApp->setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
}

// Returns an owning top-level window filled with one flat colour. Each shot parents its control to
// it so that grabbing the window shows the control over that colour, and the whole tree is
// destroyed when the pointer leaves scope.
std::unique_ptr<QWidget> backdrop(QSize size, const QColor &color)
{
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    window->setAutoFillBackground(true);
    // With autoFillBackground set, the Window role is what gets painted, so changing only that
    // role decides the backdrop colour.
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, color);
    window->setPalette(palette);
    return window;
}

void save(QWidget *widget, const QString &prefix, const QString &name)
{
    // Flushes pending layout and paint events so the grab shows state set just before the call,
    // such as a menu that was just opened.
    QApplication::processEvents();
    // With the default directory and the dark preset, the toolbar shot becomes
    // "shots/dark-toolbar.png".
    const QString file = g_out + u"/"_s + prefix + u"-"_s + name + u".png"_s;
    // A failed write is only reported on stderr; the run goes on and main still returns 0.
    if (!widget->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void shootToolbar(const QString &prefix, const QColor &canvas)
{
    // The toolbar takes only barWidth at the left of the 420 px window; the rest shows the canvas
    // colour.
    auto window = backdrop({420, 640}, canvas);
    auto *toolbar = new DrawingToolbar(window.get());
    toolbar->setGeometry(0, 0, DrawingToolbar::barWidth, 640);
    toolbar->setActiveTool(ToolMode::addBalloon);
    toolbar->setUndoAvailable(true);
    toolbar->setRedoAvailable(false);
    toolbar->setPlacementColor(0xFF38BDF8);
    window->show();
    save(window.get(), prefix, u"toolbar"_s);

    toolbar->setActiveTool(ToolMode::scanRegion);
    // The button is found by object name, so renaming it inside DrawingToolbar breaks this lookup.
    click(toolbar->findChild<QWidget *>(u"recognitionButton"_s));
    save(window.get(), prefix, u"toolbar-recognition-menu"_s);
    // Escape goes to whichever widget holds focus once the menu is open, and the events are
    // flushed so the menu is gone before the colour button is clicked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();

    toolbar->setActiveTool(ToolMode::annotateArrow);
    click(toolbar->findChild<QWidget *>(u"colorButton"_s));
    save(window.get(), prefix, u"toolbar-color-panel"_s);

    // A short window: the bar scrolls, recognition off.
    auto shortWindow = backdrop({200, 360}, canvas);
    // A second toolbar in a window 360 px tall, shorter than the 640 px used above, with
    // recognition turned off.
    auto *shortBar = new DrawingToolbar(shortWindow.get());
    shortBar->setGeometry(0, 0, DrawingToolbar::barWidth, 360);
    shortBar->setRecognitionEnabled(false);
    shortWindow->show();
    save(shortWindow.get(), prefix, u"toolbar-short"_s);
}

void shootLayers(const QString &prefix, const AppTheme &theme)
{
    // Declared before the window, so it is destroyed after the window and the panel built on it
    // (locals are destroyed in reverse order).
    ViewerNotifier viewer(Preferences::instance());
    viewer.setShape(BalloonShape::hexagon);
    auto window = backdrop({240, 720}, theme.surface);
    auto *panel = new LayerPanel(viewer, window.get());
    panel->setGeometry(window->rect());
    panel->setMinimapShown(true);
    panel->setLayerShown(LayerType::dimension, false);
    panel->setLeaderLinesShown(false);
    window->show();
    save(window.get(), prefix, u"layers"_s);
}

void shootNavigatorAndBulkBar(const QString &prefix, const QColor &canvas)
{
    {
        auto window = backdrop({280, 72}, canvas);
        auto *navigator = new PageNavigator(window.get());
        navigator->setPage(0, 3);
        const QSize size = navigator->sizeHint();
        // Centres the navigator horizontally: with a hinted width of 200, x = (280 - 200) / 2 =
        // 40; y stays at 16.
        navigator->setGeometry((280 - size.width()) / 2, 16, size.width(), size.height());
        window->show();
        save(window.get(), prefix, u"page-navigator"_s);
    }
    {
        // Created without a parent so that its size hint can size the window first; setParent
        // below hands ownership to the window, which leaves a 16 px margin on every side.
        auto *bar = new BulkActionBar;
        bar->setSelectedCount(3);
        const int width = bar->sizeHint().width();
        auto window = backdrop({width + 32, BulkActionBar::barHeight + 32}, canvas);
        bar->setParent(window.get());
        bar->setGeometry(16, 16, width, BulkActionBar::barHeight);
        window->show();
        save(window.get(), prefix, u"bulk-bar"_s);

        auto narrow = backdrop({640, BulkActionBar::barHeight + 32}, canvas);
        auto *narrowBar = new BulkActionBar(narrow.get());
        narrowBar->setSelectedCount(12);
        // The narrow bar ignores its size hint and is forced to 608 px (640 - 32).
        narrowBar->setGeometry(16, 16, 640 - 32, BulkActionBar::barHeight);
        narrow->show();
        save(narrow.get(), prefix, u"bulk-bar-narrow"_s);
    }
}

QList<Balloon> sampleBalloons()
{
    QList<Balloon> balloons;
    // Normalized page coordinates in the range 0..1.
    const QList<QPointF> points {{0.22, 0.30}, {0.35, 0.42}, {0.50, 0.25}, {0.62, 0.55},
        {0.75, 0.35}, {0.40, 0.70}, {0.82, 0.72}, {0.15, 0.80}};
    // Produces ids b1..b8 carrying numbers 1..8, in the order of the points.
    int number = 1;
    for (const QPointF &p : points) {
        balloons.append(Balloon {.id = u"b%1"_s.arg(number),
            .normalizedX = p.x(),
            .normalizedY = p.y(),
            .number = number});
        ++number;
    }
    // On another page: not shown.
    balloons.append(
        Balloon {.id = u"other"_s, .normalizedX = 0.5, .normalizedY = 0.5, .pageIndex = 1});
    return balloons;
}

void shootMinimap(const QString &prefix, const QColor &canvas)
{
    // MARKORA_SHARED_DIR is a string macro, joined to the literal at compile time.
    const QString pdf
        = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings/nist/nist_ftc_06_asme1_rd.pdf");
    // Declared before the window, so it outlives the minimap that is given its address.
    TransformationController transform;
    // 2.5x, looking at the upper right of the page.
    transform.setValue(QTransform(2.5, 0, 0, 2.5, -1500, -250));
    auto window = backdrop({230, 215}, canvas);
    auto *minimap = new PdfMinimap(window.get());
    minimap->move(20, 20);
    minimap->setTransformationController(&transform);
    minimap->setViewportSize(QSizeF(1200, 900));
    minimap->setDrawing(
        Drawing {.id = u"d"_s, .filePath = pdf, .type = DrawingType::pdf, .pageCount = 3});
    minimap->setBalloons(sampleBalloons());
    window->show();
    // The thumbnail arrives asynchronously; after waiting up to 30 s the shot is saved either way,
    // only with a message on stderr.
    if (!QTest::qWaitFor([minimap] { return !minimap->thumbnail().isNull(); }, 30000))
        std::fprintf(stderr, "the minimap's thumbnail did not arrive\n");
    save(window.get(), prefix, u"minimap"_s);
    // The collapsed shot reuses the same window and minimap.
    minimap->setCollapsed(true);
    save(window.get(), prefix, u"minimap-collapsed"_s);

    auto placeholder = backdrop({230, 215}, canvas);
    auto *empty = new PdfMinimap(placeholder.get());
    empty->move(20, 20);
    // This minimap never gets a drawing.
    TransformationController identity;
    empty->setTransformationController(&identity);
    empty->setBalloons(sampleBalloons());
    placeholder->show();
    // Because no thumbnail can arrive, this waits only for loading to stop before the placeholder
    // is grabbed.
    if (!QTest::qWaitFor([empty] { return !empty->isLoadingThumbnail(); }, 30000))
        std::fprintf(stderr, "the placeholder minimap kept loading\n");
    save(placeholder.get(), prefix, u"minimap-placeholder"_s);
}

void shootShortcuts(const QString &prefix)
{
    ShortcutsNotifier shortcuts;
    // The redo binding is changed with copyWith before the dialog is built, so the dialog opens
    // with a non-default binding.
    shortcuts.update(u"redo"_s, shortcuts.state().redo().copyWith(true, Qt::Key_Y, true));
    KeyboardShortcutsDialog dialog(shortcuts);
    dialog.show();
    dialog.activateWindow();
    // Activation is awaited before the badge is clicked; on timeout the click and the shot still
    // happen.
    if (!QTest::qWaitForWindowActive(&dialog))
        std::fprintf(stderr, "the shortcuts dialog did not become active\n");
    click(dialog.badge(u"toggle_shape"_s));
    // The dialog is grabbed on its own, with no backdrop window.
    save(&dialog, prefix, u"shortcuts-recording"_s);
}
void shootSidePanels(const QString &prefix, const AppTheme &theme)
{
    Balloon balloon {.id = u"b"_s,
        .normalizedX = 0.42,
        .normalizedY = 0.3,
        .leaderEndDx = 40,
        .leaderEndDy = -40,
        .number = 128,
        .shape = BalloonShape::square,
        .color = 0xFF38BDF8,
        .scale = 1.4};
    balloon.rectWidth = 0.1;
    balloon.rectHeight = 0.06;
    balloon.rotation = 90.0;
    // The same balloon is shown at both widths; the aspect lock is on only at 360 because the test
    // is width > 300.
    for (const int width : {200, 360}) {
        auto window = backdrop({width, 1000}, theme.surface);
        auto *panel = new PositionPanel(window.get());
        panel->setGeometry(window->rect());
        panel->setBalloon(balloon);
        panel->setAspectLocked(width > 300);
        panel->setNudgeStep(5);
        window->show();
        save(window.get(), prefix, u"position-panel-"_s + QString::number(width));
    }
    auto window = backdrop({200, 520}, theme.surface);
    auto *panel = new ShapeColorPanel(window.get());
    panel->setGeometry(window->rect());
    panel->setBalloon(balloon);
    window->show();
    save(window.get(), prefix, u"shape-panel-200"_s);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before QApplication is constructed so that the offscreen platform plugin is
    // chosen and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QStandardPaths then resolves to test locations, so anything it locates during the run stays
    // apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerEmbedded();
    const QStringList args = QCoreApplication::arguments();
    // A relative path resolves against the working directory. mkpath creates nested directories;
    // its result is unchecked, and a failure shows up later as save errors.
    g_out = args.size() > 1 ? args.at(1) : u"shots"_s;
    QDir().mkpath(g_out);

    const std::pair<AppThemePreset, QString> presets[] = {
        {AppThemePreset::aerospaceDark, u"dark"_s},
        {AppThemePreset::blueprintLight, u"light"_s},
    };
    // Each preset is applied before its shots run; the theme reference is read after applyPreset
    // so that it reflects the new preset.
    for (const auto &[preset, prefix] : presets) {
        applyPreset(preset);
        const AppTheme &theme = ActiveTheme::instance().theme();
        // What the controls float over: the canvas area around the page.
        const QColor canvas = theme.isDark ? theme.background : QColor::fromRgba(0xFFE2E8F0);
        shootToolbar(prefix, canvas);
        shootLayers(prefix, theme);
        shootNavigatorAndBulkBar(prefix, canvas);
        shootMinimap(prefix, canvas);
        shootShortcuts(prefix);
        shootSidePanels(prefix, theme);
    }
    return 0;
}
