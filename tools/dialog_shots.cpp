// Renders the dialogs that fit themselves to the screen as they open over the main window on a
// screen of a given size, dark and light, to PNG files for review without a display:
//   markora_dialog_shots <out-dir> [WxH]      (the screen; 1366x768 unless given)
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/app_theme_preset_notifier.h"
#include "sample_dialogs.h"
#include "screens/projects_screen.h"
#include "shot_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace markora;
using namespace markora::shots;
using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Arguments are read straight from argv because they are needed before QApplication exists.
    // The output folder defaults to "shots".
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"shots"_s;
    QSize screenSize(1366, 768);
    if (argc > 2) {
        const QStringList wh = QString::fromLocal8Bit(argv[2]).split(u'x');
        // Only text with exactly one "x" replaces the 1366 × 768 default. A part that is not a
        // number becomes 0 through toInt.
        if (wh.size() == 2)
            screenSize = QSize(wh[0].toInt(), wh[1].toInt());
    }
    // The offscreen platform takes its screen from a file named before the application starts.
    QTemporaryDir config;
    // config lives until main returns, so the file is still there while the platform uses it.
    const QString screens = config.filePath(u"screens.json"_s);
    {
        QFile file(screens);
        // If the file cannot be written, the program exits with 1 before any window exists.
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(screens));
            return 1;
        }
        // One screen at the origin, at 96 dpi and a pixel ratio of 1, so the shot's pixels match
        // the chosen size one for one.
        file.write(QStringLiteral(R"({"screens": [{"name": "shot", "x": 0, "y": 0, "width": %1,
            "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(screenSize.width())
                       .arg(screenSize.height())
                       .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screens));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Markora"_s);
    QStandardPaths::setTestModeEnabled(true);
    QDir().mkpath(out);

    QTemporaryDir scratch;
    DatabaseService database(scratch.filePath(u"shots.db"_s));
    MarkoraApp::Options options;
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = &database;
    MarkoraApp root(options, nullptr);
    // The projects screen is placed behind the dialogs, so they open over a real window.
    root.navigator()->push(new ProjectsScreen(root.context(), {}), Transition::none);
    // The window fills the available geometry of the screen described in the configuration file.
    root.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    root.show();
    // If the window never becomes exposed, the run ends with 1 and nothing is written.
    if (!QTest::qWaitForWindowExposed(&root)) {
        std::fputs("the window did not show\n", stderr);
        return 1;
    }

    // Twenty-four balloons with empty inspection records, so the export dialog has rows to lay
    // out.
    QList<Balloon> balloons;
    for (int i = 1; i <= 24; ++i)
        balloons.append(
            Balloon {.id = u"b%1"_s.arg(i), .number = i, .inspectionData = InspectionData {}});

    const std::pair<AppThemePreset, QString> presets[] = {
        {AppThemePreset::aerospaceDark, u"dark"_s},
        {AppThemePreset::blueprintLight, u"light"_s},
    };
    // For example, the default screen gives "1366x768", which is used in every file name.
    const QString size = u"%1x%2"_s.arg(screenSize.width()).arg(screenSize.height());
    bool ok = true;
    for (const auto &[preset, tone] : presets) {
        root.themePreset()->setPreset(preset);
        for (const QString &name : {u"pdf studio"_s, u"theme"_s, u"settings"_s, u"gdt sheet"_s}) {
            std::unique_ptr<QDialog> dialog;
            // The PDF studio is built here rather than by the sample maker. The shot waits up to
            // 30 s for it to stop generating.
            if (name == u"pdf studio") {
                auto studio = std::make_unique<PdfExportDialog>(
                    PdfExportDialog::Inputs {Project {.name = u"Bracket"_s},
                        Drawing {.name = u"Sheet 1"_s}, balloons, {}},
                    &root);
                studio->show();
                (void)QTest::qWaitFor([&] { return !studio->isGenerating(); }, 30000);
                dialog = std::move(studio);
            } else {
                dialog = testing::makeSampleDialog(name, root, &root);
                dialog->show();
            }
            (void)QTest::qWaitForWindowExposed(dialog.get());
            QTest::qWait(50);
            // The screen as the user sees it: the window, dimmed, and the dialog where it opened.
            QPixmap screen(screenSize);
            screen.fill(Qt::black);
            {
                QPainter p(&screen);
                p.drawPixmap(root.geometry().topLeft(), root.grab());
                p.fillRect(screen.rect(), QColor(0, 0, 0, 90));
                p.drawPixmap(dialog->geometry().topLeft(), dialog->grab());
            }
            // Spaces become dashes, so "pdf studio" in the dark preset at the default size becomes
            // pdf-studio-1366x768-dark.png.
            QString file = name;
            file.replace(u' ', u'-');
            ok = save(screen, out + u'/' + file + u'-' + size + u'-' + tone + u".png"_s) && ok;
        }
    }
    // Exit code 1 means at least one PNG could not be saved.
    return ok ? 0 : 1;
}
