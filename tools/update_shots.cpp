// Renders the update dialog in each of its stages and the force-update screen, in a dark and
// a light preset, to PNG files for review without a display:  markora_update_shots <folder>
// The dialog downloads from a small server on 127.0.0.1, so every stage is the real one.
#include "main/app_context.h"
#include "screens/force_update_screen.h"
#include "services/update/update_address.h"
#include "theme/active_theme.h"
#include "theme/app_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/update/app_update_dialog.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Answers each download with what the current stage needs.
class ShotServer final : public QObject
{
public:
    // Called with the socket once a request's header has fully arrived; main swaps it before each
    // startDownload, so each stage of the dialog gets its own reply from the same server.
    std::function<void(QTcpSocket *)> respond;

    ShotServer()
    {
        // One newConnection signal can stand for several waiting sockets, so the loop drains them
        // all; each socket is parented to the server and goes away with it.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes gather in m_request until the blank line that ends an HTTP header
                    // appears; only then is the stage's reply sent and the buffer emptied for the
                    // next request. Any request body is never read.
                    m_request += socket->readAll();
                    if (m_request.contains("\r\n\r\n")) {
                        m_request.clear();
                        respond(socket);
                    }
                });
            }
        });
        // Without a port argument the system picks a free one, which url() then reads back.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url() const
    {
        return u"http://127.0.0.1:%1/downloads/Markora_Setup.exe"_s.arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
    QByteArray m_request;
};

// A bare HTTP/1.1 header. Content-Length gives the size the client expects, so head(200, 14700680)
// followed by only 6,423,000 bytes leaves 8,277,680 bytes owed and the download open.
QByteArray head(int status, qint64 length)
{
    return "HTTP/1.1 " + QByteArray::number(status)
        + " X\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

// The theme goes to ActiveTheme, the application palette and the style sheet together, so widgets
// built after this call are drawn in the preset.
void applyPreset(AppThemePreset preset)
{
    const AppTheme theme = AppTheme::buildTheme(preset);
    ActiveTheme::instance().setTheme(theme);
    qApp->setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
}

bool save(QWidget *widget, const QString &path)
{
    // A short wait lets pending layout and paint events run before the grab. The written path is
    // printed to stdout, and a failure goes to stderr.
    QTest::qWait(30);
    if (widget->grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
}

// An offer of 1.0.17 whose download points at the local server, so startDownload hits ShotServer.
VersionCheckResult sampleResult(const QString &downloadUrl)
{
    VersionCheckResult r;
    r.updateAvailable = true;
    r.version = u"1.0.17"_s;
    r.minSupportedVersion = u"1.0.17"_s;
    r.downloadUrl = downloadUrl;
    r.releaseNotes = u"Faster PDF rendering, AS9102 form 3 export fixes, and a new GD&T reference "
                     u"sheet. Balloons now keep their leader offsets after renumbering."_s;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform must be chosen before QApplication is constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Markora"_s);
    // Test mode sends QStandardPaths to test locations, away from a real user's data.
    QStandardPaths::setTestModeEnabled(true);
    // The shots' update server speaks plain http on 127.0.0.1.
    UpdateAddress::setPlainLoopbackAllowedForTesting(true);
    AppFonts::registerEmbedded();
    QApplication::setFont(AppFonts::inter(13));

    // The output folder comes from the first argument, or "shots" under the working folder, and is
    // created if it is missing.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"shots"_s;
    QDir().mkpath(out);
    // Downloaded installers land in this folder, which is deleted when main returns.
    QTemporaryDir downloads;
    ShotServer server;
    const QByteArray installer(1300000, 'x');

    AppUpdateDialog::Environment environment;
    // Opening a link reports failure; verifying, launching and exiting do nothing. The dialog can
    // then reach readyToInstall without running the downloaded file or quitting the tool.
    environment.openUrl = [](const QUrl &) { return false; };
    environment.verifyInstaller = [](const QString &, std::optional<qint64>) {};
    environment.startDetached = [](const QString &, const QStringList &) {};
    environment.exitApplication = [](int) {};
    environment.downloadFolder = downloads.path();

    // Collects every failed save or timed-out wait into the exit code, while the remaining shots
    // still run.
    bool ok = true;
    const struct
    {
        AppThemePreset preset;
        const char *name;
    } presets[]
        = {{AppThemePreset::aerospaceDark, "dark"}, {AppThemePreset::blueprintLight, "light"}};
    for (const auto &[preset, name] : presets) {
        applyPreset(preset);
        const QString suffix = u"_"_s + QString::fromLatin1(name) + u".png"_s;
        const auto shot = [&](QWidget *w, const QString &what) {
            // save is evaluated before "&& ok", so an earlier failure does not skip later shots.
            ok = save(w, QDir(out).filePath(what + suffix)) && ok;
        };

        {
            AppUpdateDialog dialog(sampleResult(server.url()), false, environment);
            dialog.show();
            shot(&dialog, u"update_ready"_s);

            // Half-way through a 14 MB installer, then the server stalls.
            server.respond = [](QTcpSocket *socket) {
                // The socket is left open, so the dialog keeps waiting for the rest and stays in
                // its downloading stage for the shot.
                socket->write(head(200, 14700680) + QByteArray(6423000, 'x'));
            };
            dialog.startDownload();
            // qWaitFor gives up after 10 s and returns false, which clears ok.
            ok = QTest::qWaitFor([&] { return dialog.bytesReceived() >= 6423000; }, 10000) && ok;
            shot(&dialog, u"update_downloading"_s);

            // The stalled download is cancelled before the full reply is installed, so the next
            // startDownload begins fresh.
            dialog.cancelDownload();
            server.respond = [&](QTcpSocket *socket) {
                // The whole 1,300,000-byte body followed by a disconnect lets the download finish.
                // installer is captured by reference and lives until main returns.
                socket->write(head(200, installer.size()) + installer);
                socket->disconnectFromHost();
            };
            dialog.startDownload();
            ok = QTest::qWaitFor(
                     [&] { return dialog.stage() == UpdateStage::readyToInstall; }, 10000)
                && ok;
            shot(&dialog, u"update_ready_to_install"_s);

            server.respond = [](QTcpSocket *socket) {
                // A 500 reply followed by a closed connection drives the dialog into its error
                // stage.
                socket->write(head(500, 5) + "oops");
                socket->disconnectFromHost();
            };
            dialog.startDownload();
            ok = QTest::qWaitFor([&] { return dialog.stage() == UpdateStage::error; }, 10000) && ok;
            shot(&dialog, u"update_error"_s);
        }
        {
            // The same offer, marked as forced and carrying a message, is built with true as the
            // dialog's second argument.
            VersionCheckResult forced = sampleResult(server.url());
            forced.forceUpdate = true;
            forced.message = u"This version can no longer sync inspection reports. Please update "
                             u"to continue."_s;
            AppUpdateDialog dialog(forced, true, environment);
            dialog.show();
            shot(&dialog, u"update_forced"_s);
        }
        {
            VersionCheckResult forced = sampleResult(server.url());
            forced.forceUpdate = true;
            forced.minSupportedVersion = u"1.1.0"_s;
            forced.message = u"Version 1.0.16 has a defect in the AS9102 export that can write "
                             u"wrong characteristic numbers. Please update before you continue "
                             u"inspecting."_s;
            // The screen is sized to 1280 x 720 before it is shown, so each preset's shot has the
            // same size.
            ForceUpdateScreen screen(AppContext {}, forced);
            screen.setEnvironment(environment);
            screen.resize(1280, 720);
            screen.show();
            shot(&screen, u"force_update"_s);
        }
    }
    // Exit code 1 if any shot or wait failed.
    return ok ? 0 : 1;
}
