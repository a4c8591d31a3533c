// Renders a screen or widget offscreen to a PNG, so its look can be reviewed without a
// display:  markora_shot <target> <out.png> [--preset NAME] [--time MS] [--size WxH]
// Targets: splash, grid, logo-loader, theme-picker, toast-golden, toast-success, toast-error,
// toast-info, toast-restore-failed, projects, projects-full, projects-focus,
// projects-titlebar-focus, notifications,
// create-dialog, settings-dialog, force-update.
#include "common/preferences.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/app_theme_preset_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/force_update_screen.h"
#include "screens/projects_screen.h"
#include "screens/splash_screen.h"
#include "shot_support.h"
#include "widgets/app_logo_loader.h"
#include "widgets/app_toast.h"
#include "widgets/grid_background.h"
#include "widgets/projects/create_project_dialog.h"
#include "widgets/projects/notifications_panel.h"
#include "widgets/projects/project_grid_view.h"
#include "widgets/projects/settings_dialog.h"
#include "widgets/theme_picker_dialog.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace markora;
using namespace markora::shots;

int main(int argc, char *argv[])
{
    // Must be set before QApplication is built, when the platform plugin is picked; grab() then
    // paints without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before test mode, because the standard paths that test mode redirects include the
    // application name.
    QCoreApplication::setApplicationName(QStringLiteral("Markora"));
    QStandardPaths::setTestModeEnabled(true);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("target"), QStringLiteral("what to render"));
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("PNG file"));
    parser.addOption(
        {QStringLiteral("preset"), QStringLiteral("theme preset"), QStringLiteral("name")});
    parser.addOption(
        {QStringLiteral("time"), QStringLiteral("animation time (ms)"), QStringLiteral("ms")});
    parser.addOption(
        {QStringLiteral("size"), QStringLiteral("window size"), QStringLiteral("WxH")});
    parser.addOption({QStringLiteral("text-scale"), QStringLiteral("text scale (0.8 to 1.2)"),
        QStringLiteral("factor")});
    parser.addHelpOption();
    // process() prints help and exits for --help and for unknown options.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Anything other than exactly a target and an output path prints help and exits with code 2.
    if (args.size() != 2) {
        parser.showHelp(2);
    }
    const QString target = args.at(0);
    const QString out = args.at(1);
    // A missing or non-numeric --time becomes 0.
    const qint64 time = parser.value(QStringLiteral("time")).toLongLong();
    QSize size(1280, 720);
    if (parser.isSet(QStringLiteral("size"))) {
        // "1600x900" gives 1600 by 900. A value that does not split into two parts keeps 1280x720,
        // and a non-numeric part becomes 0.
        const QStringList wh = parser.value(QStringLiteral("size")).split(u'x');
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
    }

    QTemporaryDir scratch;
    DatabaseService database(scratch.filePath(QStringLiteral("shots.db")));
    MarkoraApp::Options options;
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = &database;
    if (parser.isSet(QStringLiteral("text-scale")))
        options.textScale = parser.value(QStringLiteral("text-scale")).toDouble();
    MarkoraApp root(options, nullptr);
    root.resize(size);
    {
        // The preset name defaults to aerospaceDark; an unknown name exits with code 2 before any
        // window is shown.
        const auto preset = enumFromName<AppThemePreset>(parser.isSet(QStringLiteral("preset"))
                ? parser.value(QStringLiteral("preset"))
                : QStringLiteral("aerospaceDark"));
        if (!preset) {
            std::fprintf(stderr, "unknown preset\n");
            return 2;
        }
        root.themePreset()->setPreset(*preset);
    }

    // Most targets are pushed into the root window and grabbed with it. Dialogs are built without
    // a parent, held by standalone (which deletes them when main ends) and grabbed on their own.
    QWidget *shot = &root;
    QScopedPointer<QWidget> standalone;
    if (target == u"splash") {
        auto *splash = new SplashScreen(root.context());
        root.navigator()->push(splash, Transition::none);
        // The animation time is set after the push, to the --time value.
        splash->setAnimationTime(time);
    } else if (target == u"grid") {
        auto *grid = new GridBackground();
        grid->setAnimationTime(time);
        root.navigator()->push(grid, Transition::none);
    } else if (target == u"logo-loader") {
        auto *screen = new QWidget;
        screen->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(screen);
        auto *loader = new AppLogoLoader(80, QStringLiteral("Rendering Blueprint CAD Page..."));
        loader->setAnimationTime(time);
        layout->addWidget(loader, 0, Qt::AlignCenter);
        root.navigator()->push(screen, Transition::none);
    } else if (target.startsWith(u"toast-")) {
        // Toasts are shown over the projects screen. The root is shown first, so the toast is laid
        // out over a visible window.
        root.navigator()->push(new ProjectsScreen(root.context(), {}), Transition::none);
        root.show();
        // mid(6) removes the six characters of "toast-", so "toast-error" gives "error".
        const QString kind = target.mid(6);
        if (kind == u"restore-failed") {
            // A refusal whose reason is longer than one line.
            AppToast::error(&root, QStringLiteral("Restore Failed"),
                QStringLiteral("Restore refused: the backup would unpack to more "
                               "than 512.0 MB, more than its size allows or the "
                               "disk can hold. Nothing was restored."));
            // Skipping the entrance animation makes the grab show the toast fully in place.
            AppToast::current()->finishEntrance();
        }
        // Any kind other than golden, success or error, including restore-failed, maps to info;
        // for restore-failed the result is not used.
        const auto type = kind == u"golden" ? ToastType::golden
            : kind == u"success"            ? ToastType::success
            : kind == u"error"              ? ToastType::error
                                            : ToastType::info;
        if (kind != u"restore-failed") {
            AppToast::show(&root, QStringLiteral("Drawing Imported"), 2200,
                ToastStyle::of(type).defaultIcon, QStringLiteral("bracket_rev_b.pdf · 3 pages"),
                type);
            AppToast::current()->finishEntrance();
        }
    } else if (target == u"theme-picker") {
        standalone.reset(new ThemePickerDialog(*root.themePreset()));
        standalone->adjustSize();
        shot = standalone.data();
    } else if (target == u"projects") {
        root.navigator()->push(new ProjectsScreen(root.context(), {}), Transition::none);
    } else if (target == u"projects-full" || target == u"notifications"
        || target == u"projects-focus" || target == u"projects-titlebar-focus") {
        // Each row's name is also its project id, so the names must be unique. days moves both
        // timestamps back from a fixed base, giving each card a different age from 0 to 30 days.
        const struct
        {
            const char *name, *pn, *rev, *customer;
            ProjectStatus status;
            int days;
        } rows[] = {
            {"Turbine Housing", "TH-4410", "C", "Orbital Dynamics", ProjectStatus::underReview, 0},
            {"Bracket Assembly Demo", "BKT-2024-001", "B", "Corvel Aerospace Engineering",
                ProjectStatus::inProgress, 1},
            {"Hydraulic Manifold Block", "HM-2207", "A", "Northwind Fluid Power",
                ProjectStatus::approvedFai, 3},
            {"Gearbox Output Shaft", "GS-118", "D", "", ProjectStatus::completed, 6},
            {"Sensor Mount Plate", "", "", "Kestrel Instruments", ProjectStatus::inProgress, 9},
            {"Landing Gear Bushing with an unusually long descriptive name", "LGB-77", "F",
                "Skyline Aero", ProjectStatus::inProgress, 14},
            {"Pump Impeller", "PI-3", "A", "Delta Marine", ProjectStatus::completed, 30},
        };
        for (const auto &r : rows) {
            Project p;
            p.id = QString::fromLatin1(r.name);
            p.name = QString::fromLatin1(r.name);
            p.partNumber = QString::fromLatin1(r.pn);
            p.revision = QString::fromLatin1(r.rev);
            p.customer = QString::fromLatin1(r.customer);
            p.status = r.status;
            p.createdAt = p.updatedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)).addDays(-r.days);
            root.providers()->projectsProvider().addProject(p);
        }
        auto *screen = new ProjectsScreen(root.context(), {});
        root.navigator()->push(screen, Transition::none);
        if (target == u"projects-focus") {
            // The keyboard focus on the second card.
            root.show();
            root.activateWindow();
            // Activation is awaited because the focus frame only shows in an active window; if
            // that times out, the run carries on and the picture may lack focus.
            if (!QTest::qWaitForWindowActive(&root))
                std::fputs("the window did not become active\n", stderr);
            auto *grid = screen->findChild<ProjectGridView *>();
            // TabFocusReason makes the grid treat the focus as keyboard focus.
            grid->setFocus(Qt::TabFocusReason);
            // Index 1 is the second card.
            grid->setFocusedIndex(1);
        }
        if (target == u"projects-titlebar-focus") {
            // The keyboard focus on the title bar's theme button, as Tab brings it there.
            root.show();
            root.activateWindow();
            if (!QTest::qWaitForWindowActive(&root))
                std::fputs("the window did not become active\n", stderr);
            QTest::qWait(100); // the screen places its own first focus when shown
            // Every button whose accessible name starts with "Theme Studio" receives focus in
            // turn, so the last match keeps it.
            for (IconButton *button : screen->findChildren<IconButton *>()) {
                if (button->accessibleName().startsWith(u"Theme Studio"))
                    button->setFocus(Qt::TabFocusReason);
            }
        }
        if (target == u"notifications") {
            root.show();
            VersionCheckResult update;
            update.updateAvailable = true;
            update.version = QStringLiteral("1.0.17");
            update.releaseNotes = QStringLiteral("Faster PDF rendering and new GD&T symbols.");
            // The panel is parented to root, which owns it; the 400 ms wait lets it finish
            // appearing before the grab.
            auto *panel = new NotificationsPanel(
                {update, false, QStringLiteral("Scheduled maintenance on Saturday 02:00 UTC."),
                    true},
                &root);
            QTest::qWait(400);
            Q_UNUSED(panel)
        }
    } else if (target == u"create-dialog") {
        standalone.reset(new CreateProjectDialog({}));
        standalone->adjustSize();
        shot = standalone.data();
    } else if (target == u"settings-dialog") {
        // The dialog is given the label of the preset that is currently active.
        standalone.reset(new SettingsDialog(presetLabel(root.themePreset()->state())));
        standalone->adjustSize();
        shot = standalone.data();
    } else if (target == u"force-update") {
        // forceUpdate is set and the minimum supported version equals the offered one, for the
        // screen that blocks use until an update.
        VersionCheckResult r;
        r.forceUpdate = true;
        r.version = QStringLiteral("1.1.0");
        r.minSupportedVersion = QStringLiteral("1.1.0");
        r.releaseNotes = QStringLiteral("A new version of Markora (1.1.0) is available.");
        root.navigator()->push(new ForceUpdateScreen(root.context(), r), Transition::none);
    } else {
        std::fprintf(stderr, "unknown target\n");
        return 2;
    }

    // For screen targets this is the first time the root is shown; the 50 ms wait lets it paint
    // once before the grab.
    shot->show();
    QTest::qWait(50);
    // An unwritable output path exits with code 1; a bad argument exits with 2.
    if (!shot->grab().save(out)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
