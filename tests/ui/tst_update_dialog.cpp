/*
 * Drives AppUpdateDialog and ForceUpdateScreen through their stages with Qt Test, against a local
 * HttpTestServer and a fake Environment whose callbacks record opened URLs, verified installers,
 * started processes and exit codes instead of acting on the system. init gives each test a fresh
 * host widget, which is also the toast overlay layer, and a fresh temporary download folder.
 * cleanup deletes the host, and with it the dialogs and screens parented to it. Widgets are looked
 * up by object name and checked for text and visibility, so those names and strings are what the
 * dialog must keep. initTestCase allows plain http on loopback once, so downloads can reach
 * 127.0.0.1.
 */
#include "common/app_info.h"
#include "common/error.h"
#include "common/preferences.h"
#include "screens/force_update_screen.h"
#include "services/update/installer_signature.h"
#include "services/update/installer_verifier.h"
#include "services/update/store_page.h"
#include "services/update/update_address.h"
#include "tests/core/http_test_server.h"
#include "widgets/app_toast.h"
#include "widgets/update/app_update_dialog.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;
using namespace markora::test;
using namespace Qt::StringLiterals;

// Lets UpdateStage travel inside QVariant, so QSignalSpy can record stageChanged arguments and
// value<UpdateStage>() can read them back.
Q_DECLARE_METATYPE(markora::UpdateStage)

namespace {

// Offers 1.0.17 over a minimum of 1.0.0, downloadable from url; readyStage_data expects a given
// message to be shown in place of the release notes.
VersionCheckResult offer(const QString &url, std::optional<QString> message = std::nullopt)
{
    VersionCheckResult r;
    r.updateAvailable = true;
    r.version = u"1.0.17"_s;
    r.minSupportedVersion = u"1.0.0"_s;
    r.downloadUrl = url;
    r.releaseNotes = u"Faster rendering."_s;
    r.message = std::move(message);
    return r;
}

QString labelText(const QWidget *root, const QString &name)
{
    const auto *label = root->findChild<QLabel *>(name);
    // A missing label yields a marker naming it rather than a null dereference, so the comparison
    // fails with a readable value.
    return label ? label->text() : u"<missing %1>"_s.arg(name);
}

QPushButton *button(const QWidget *root, const QString &name)
{
    return root->findChild<QPushButton *>(name);
}

bool shown(const QWidget *root, const QString &name)
{
    // isVisibleTo asks whether the child would show if root did, so the answer follows the
    // dialog's own show and hide choices; a missing widget counts as hidden.
    const QWidget *w = root->findChild<QWidget *>(name);
    return w && w->isVisibleTo(root);
}

void click(QPushButton *b)
{
    // A failed check here returns only from this helper; the test is already marked failed, but
    // the caller keeps running until its own next check.
    QVERIFY(b);
    QVERIFY(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestUpdateDialog final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void formatMegabytes_data();
    void formatMegabytes();
    void readyStage_data();
    void readyStage();
    void downloadShowsProgressThenReadyToInstall();
    void missingContentLengthNeverPassesFullBar();
    void cancelReturnsToReadyAndReportsNothing();
    void failureShowsErrorAndRetryRecovers_data();
    void failureShowsErrorAndRetryRecovers();
    void errorCancelCloses();
    void updateAndRestart_data();
    void updateAndRestart();
    void forcedDialogCannotBeDismissed();
    void closingTheDialogClosesTheConnection();
    void launchStore_data();
    void launchStore();
    void forceUpdateScreen_data();
    void forceUpdateScreen();

private:
    // Builds the fakes wired to the recording fields below, plus the per-test download folder.
    AppUpdateDialog::Environment environment();
    // Shows a dialog over the host window, in the ready stage.
    AppUpdateDialog *open(const VersionCheckResult &result, bool forced);
    void downloadToReadyToInstall(
        AppUpdateDialog *dialog, HttpTestServer &server, const QByteArray &body);

    // Parent of every dialog and screen a test opens; recreated in init and deleted in cleanup.
    QWidget *m_host = nullptr;
    std::unique_ptr<QTemporaryDir> m_downloads;
    // What the dialog asked of the outside world.
    QList<QUrl> m_opened;
    // URL strings that the fake openUrl reports as opened; any other URL counts as a failed open.
    QStringList m_openable;
    // The announced size passed to each verifyInstaller call, in call order.
    QList<std::optional<qint64>> m_verified;
    // When set, the fake verifier throws Error with this text after recording the call.
    std::optional<QString> m_verifyError;
    // When set, the fake startDetached throws Error with this text before recording anything.
    std::optional<QString> m_startError;
    // When true, the platform verifier runs inside the fake before any injected error.
    bool m_realVerifier = false;
    QList<std::pair<QString, QStringList>> m_started;
    QList<int> m_exits;
};

void TestUpdateDialog::initTestCase()
{
    // Points standard locations at test folders rather than the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // The download tests speak plain http on 127.0.0.1.
    UpdateAddress::setPlainLoopbackAllowedForTesting(true);
    // Registers the type at run time, which the signal spy needs for stageChanged arguments.
    qRegisterMetaType<UpdateStage>();
}

void TestUpdateDialog::init()
{
    m_host = new QWidget;
    m_host->resize(900, 650);
    // Toasts raised by dialogs appear on this host, where AppToast::current() can see them.
    AppToast::setOverlayLayer(m_host);
    m_host->show();
    m_downloads = std::make_unique<QTemporaryDir>();
    m_opened.clear();
    m_openable.clear();
    m_verified.clear();
    m_verifyError.reset();
    m_startError.reset();
    m_realVerifier = false;
    m_started.clear();
    m_exits.clear();
    // Store addresses are removed so launchStore and forceUpdateScreen start with none configured.
    Preferences::instance().remove(StorePage::protocolUrlKey());
    Preferences::instance().remove(StorePage::webUrlKey());
}

void TestUpdateDialog::cleanup()
{
    // Dialogs and screens are children of the host, so this also destroys them and closes any
    // download still open.
    delete m_host;
    m_host = nullptr;
}

AppUpdateDialog::Environment TestUpdateDialog::environment()
{
    AppUpdateDialog::Environment e;
    // Every attempt is recorded, and success depends only on m_openable, which lets launchStore
    // steer the fallback path.
    e.openUrl = [this](const QUrl &url) {
        m_opened.append(url);
        return m_openable.contains(url.toString());
    };
    e.verifyInstaller = [this](const QString &path, std::optional<qint64> announced) {
        m_verified.append(announced);
        // A platform rejection throws out of here before the injected error is checked, so it is
        // the one reported.
        if (m_realVerifier)
            AppUpdateDialog::Environment::system().verifyInstaller(path, announced);
        if (m_verifyError)
            throw Error(*m_verifyError);
    };
    e.startDetached = [this](const QString &program, const QStringList &arguments) {
        // Throwing before append leaves m_started empty when a start fails.
        if (m_startError)
            throw Error(*m_startError);
        m_started.append({program, arguments});
    };
    e.exitApplication = [this](int code) { m_exits.append(code); };
    // The installer lands in the per-test temporary folder.
    e.downloadFolder = m_downloads->path();
    return e;
}

AppUpdateDialog *TestUpdateDialog::open(const VersionCheckResult &result, bool forced)
{
    // Shown at once, in the ready stage, over the host.
    auto *dialog = new AppUpdateDialog(result, forced, environment(), m_host);
    dialog->show();
    return dialog;
}

void TestUpdateDialog::downloadToReadyToInstall(
    AppUpdateDialog *dialog, HttpTestServer &server, const QByteArray &body)
{
    // Answers 200 with the whole body; QTRY then polls until the download ends or the default
    // timeout expires.
    server.setRespond(HttpTestServer::answer(200, body));
    click(button(dialog, u"downloadButton"_s));
    QTRY_COMPARE(dialog->stage(), UpdateStage::readyToInstall);
}

void TestUpdateDialog::formatMegabytes_data()
{
    // At zero or below the result has no decimal ("0 MB"); one byte gives "0.0 MB"; 14575000 /
    // 1048576 = 13.90 gives "13.9 MB"; 14700680 / 1048576 = 14.02 gives "14.0 MB".
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << u"0 MB"_s;
    QTest::newRow("negative") << qint64(-5) << u"0 MB"_s;
    QTest::newRow("one byte") << qint64(1) << u"0.0 MB"_s;
    QTest::newRow("one MiB") << qint64(1048576) << u"1.0 MB"_s;
    QTest::newRow("rounds to one decimal") << qint64(14575000) << u"13.9 MB"_s;
    QTest::newRow("assumed installer") << qint64(14700680) << u"14.0 MB"_s;
}

void TestUpdateDialog::formatMegabytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(AppUpdateDialog::formatMegabytes(bytes), text);
}

void TestUpdateDialog::readyStage_data()
{
    // A given message replaces the release notes; a forced dialog hides the Later button.
    QTest::addColumn<bool>("forced");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<QString>("notes");
    QTest::newRow("offered, release notes")
        << false << std::optional<QString>() << u"Faster rendering."_s;
    QTest::newRow("offered, message wins")
        << false << std::optional<QString>(u"Please update today."_s) << u"Please update today."_s;
    QTest::newRow("forced") << true << std::optional<QString>() << u"Faster rendering."_s;
}

void TestUpdateDialog::readyStage()
{
    QFETCH(bool, forced);
    QFETCH(std::optional<QString>, message);
    QFETCH(QString, notes);

    // No download is started here, so the port-1 address is never contacted.
    AppUpdateDialog *dialog = open(offer(u"http://127.0.0.1:1/setup.exe"_s, message), forced);
    QCOMPARE(dialog->stage(), UpdateStage::ready);
    QCOMPARE(labelText(dialog, u"headerTitle"_s), u"Software Update"_s);
    QCOMPARE(labelText(dialog, u"currentVersion"_s), u"Current: v1.0.16"_s);
    QCOMPARE(labelText(dialog, u"newVersion"_s), u"New: v1.0.17"_s);
    QCOMPARE(labelText(dialog, u"notesTitle"_s), u"Release Notes:"_s);
    QCOMPARE(labelText(dialog, u"releaseNotes"_s), notes);
    QCOMPARE(
        button(dialog, u"storeLink"_s)->text(), u"Installed via Microsoft Store? Update here"_s);
    QVERIFY(shown(dialog, u"storeLink"_s));
    QCOMPARE(shown(dialog, u"laterButton"_s), !forced);
    QVERIFY(shown(dialog, u"downloadButton"_s));
    // Button text uses "&&" for a literal ampersand, since a single "&" marks a shortcut.
    QCOMPARE(button(dialog, u"downloadButton"_s)->text(), u"Download && Update"_s);
    // Each body and button of the other stages must be hidden while ready.
    for (const QString &other : {u"downloadingBody"_s, u"installBody"_s, u"errorBody"_s,
             u"cancelDownloadButton"_s, u"updateButton"_s, u"retryButton"_s})
        QVERIFY2(!shown(dialog, other), qPrintable(other));

    if (!forced) {
        // Later hides the offered dialog; a forced one has no Later to press.
        click(button(dialog, u"laterButton"_s));
        QVERIFY(!dialog->isVisible());
    }
}

void TestUpdateDialog::downloadShowsProgressThenReadyToInstall()
{
    const QByteArray body = HttpTestServer::body(2 * 1048576);
    HttpTestServer server([&](QTcpSocket *socket) {
        // Announces 2 MiB but sends only the first half and keeps the socket open, so the
        // mid-download state can be inspected.
        socket->write(HttpTestServer::head(200, body.size()) + body.left(1048576));
    });
    AppUpdateDialog *dialog = open(offer(server.url()), false);
    QSignalSpy stages(dialog, &AppUpdateDialog::stageChanged);

    click(button(dialog, u"downloadButton"_s));
    // The stage switches on the click itself, before any byte arrives.
    QCOMPARE(dialog->stage(), UpdateStage::downloading);
    QCOMPARE(labelText(dialog, u"downloadingTitle"_s), u"Downloading update..."_s);
    QVERIFY(shown(dialog, u"cancelDownloadButton"_s));
    QVERIFY(!shown(dialog, u"laterButton"_s));
    QVERIFY(!shown(dialog, u"readyBody"_s));

    // 1048576 of 2097152 bytes is 50%, labelled "1.0 MB / 2.0 MB"; the bar value of 500 at half
    // the bytes shows it counts in thousandths.
    QTRY_COMPARE(dialog->bytesReceived(), qint64(1048576));
    QCOMPARE(labelText(dialog, u"progressPercent"_s), u"50% completed"_s);
    QCOMPARE(labelText(dialog, u"progressBytes"_s), u"1.0 MB / 2.0 MB"_s);
    QCOMPARE(dialog->findChild<QProgressBar *>(u"downloadProgress"_s)->value(), 500);

    // Sending the rest and closing the connection completes the download.
    server.socket()->write(body.mid(1048576));
    server.socket()->disconnectFromHost();
    QTRY_COMPARE(dialog->stage(), UpdateStage::readyToInstall);
    QCOMPARE(labelText(dialog, u"headerTitle"_s), u"Update Ready to Install"_s);
    QCOMPARE(labelText(dialog, u"completeTitle"_s), u"Download Complete!"_s);
    QCOMPARE(labelText(dialog, u"installText"_s),
        u"Markora will close, install v1.0.17, and restart."_s);
    QCOMPARE(labelText(dialog, u"newVersion"_s), u"New: v1.0.17"_s);
    QVERIFY(shown(dialog, u"laterButton"_s));
    QVERIFY(shown(dialog, u"updateButton"_s));
    QCOMPARE(button(dialog, u"updateButton"_s)->text(), u"Update and Restart"_s);
    QVERIFY(!shown(dialog, u"cancelDownloadButton"_s));
    // The file name carries the offered version, and the file holds exactly the bytes served.
    QVERIFY(dialog->installerPath().endsWith(u"/Markora_Setup_v1.0.17.exe"_s));
    QFile installer(dialog->installerPath());
    QVERIFY(installer.open(QIODevice::ReadOnly));
    QCOMPARE(installer.readAll(), body);
    // Exactly two transitions: no error or ready stage in between.
    QCOMPARE(stages.size(), 2); // downloading, readyToInstall
}

void TestUpdateDialog::missingContentLengthNeverPassesFullBar()
{
    // Sent with no length header, the body runs 1 MiB past the size the dialog assumes, so
    // received bytes overtake the expected total.
    const qint64 size = InstallerDownload::kAssumedSize + 1048576;
    const QByteArray body = HttpTestServer::body(size);
    HttpTestServer server([&](QTcpSocket *socket) {
        socket->write(HttpTestServer::head(200, std::nullopt) + body.left(1048576));
    });
    AppUpdateDialog *dialog = open(offer(server.url()), false);
    auto *bar = dialog->findChild<QProgressBar *>(u"downloadProgress"_s);
    int highest = 0;
    // Keeps the largest value the bar ever held, checked below against its maximum.
    connect(bar, &QProgressBar::valueChanged, this, [&](int v) { highest = qMax(highest, v); });

    click(button(dialog, u"downloadButton"_s));
    QTRY_COMPARE(dialog->bytesReceived(), qint64(1048576));
    // With no length announced, the expected total falls back to kAssumedSize.
    QCOMPARE(dialog->bytesExpected(), InstallerDownload::kAssumedSize);
    QCOMPARE(labelText(dialog, u"progressBytes"_s), u"1.0 MB / 14.0 MB"_s);
    // 1 MiB against the assumed size rounds down to 7%, with the total labelled "14.0 MB".
    QCOMPARE(labelText(dialog, u"progressPercent"_s), u"7% completed"_s);

    server.socket()->write(body.mid(1048576));
    // Twenty seconds, since this body is far larger than the others.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->bytesReceived(), size, 20000);
    // Past the assumed size, progress stays at 1.0 and the bar never goes beyond its maximum.
    QCOMPARE(labelText(dialog, u"progressPercent"_s), u"100% completed"_s);
    QCOMPARE(dialog->progress(), 1.0);
    QCOMPARE(highest, bar->maximum());
    // Without a length, only the server closing the connection ends the download.
    server.socket()->disconnectFromHost();
    QTRY_COMPARE(dialog->stage(), UpdateStage::readyToInstall);
}

void TestUpdateDialog::cancelReturnsToReadyAndReportsNothing()
{
    const QByteArray body = HttpTestServer::body(300000);
    HttpTestServer server([&](QTcpSocket *socket) {
        // Announces 300000 bytes and sends 100000, leaving the rest to be written after the
        // cancel.
        socket->write(HttpTestServer::head(200, body.size()) + body.left(100000));
    });
    AppUpdateDialog *dialog = open(offer(server.url()), false);
    QSignalSpy stages(dialog, &AppUpdateDialog::stageChanged);
    click(button(dialog, u"downloadButton"_s));
    QTRY_COMPARE(dialog->bytesReceived(), qint64(100000));

    click(button(dialog, u"cancelDownloadButton"_s));
    // Cancel resets stage, progress and byte count at once, without waiting for the network.
    QCOMPARE(dialog->stage(), UpdateStage::ready);
    QCOMPARE(dialog->progress(), 0.0);
    QCOMPARE(dialog->bytesReceived(), qint64(0));
    QVERIFY(shown(dialog, u"downloadButton"_s));
    QVERIFY(shown(dialog, u"laterButton"_s));
    // The connection is closed; whatever the server still sends is not heard.
    QTRY_COMPARE(server.closedConnections(), 1);
    // The socket may already be gone by now, so the late write is guarded.
    if (server.socket())
        server.socket()->write(body.mid(100000));
    QCoreApplication::processEvents();
    QCOMPARE(dialog->stage(), UpdateStage::ready);
    QVERIFY(dialog->errorText().isEmpty());
    // Only downloading then ready: cancelling is not reported as an error.
    QCOMPARE(stages.size(), 2);
    QCOMPARE(stages.at(1).at(0).value<UpdateStage>(), UpdateStage::ready);
    // Cancel leaves the dialog open, unlike Later.
    QVERIFY(dialog->isVisible());
}

void TestUpdateDialog::failureShowsErrorAndRetryRecovers_data()
{
    QTest::addColumn<QString>("scenario");
    // The dropped case stops 20000 bytes into an announced 50000, and its reason text can vary, so
    // only the prefix is checked.
    QTest::addColumn<QString>("text"); // empty: any "Download failed: " text
    QTest::newRow("server error") << u"500"_s << u"Download failed: Server returned HTTP 500"_s;
    QTest::newRow("dropped connection") << u"dropped"_s << QString();
}

void TestUpdateDialog::failureShowsErrorAndRetryRecovers()
{
    QFETCH(QString, scenario);
    QFETCH(QString, text);

    const QByteArray body = HttpTestServer::body(50000);
    HttpTestServer server;
    if (scenario == u"500") {
        server.setRespond(HttpTestServer::answer(500, "oops"));
    } else {
        server.setRespond([&](QTcpSocket *socket) {
            socket->write(HttpTestServer::head(200, body.size()) + body.left(20000));
            socket->disconnectFromHost();
        });
    }
    AppUpdateDialog *dialog = open(offer(server.url()), false);
    click(button(dialog, u"downloadButton"_s));
    QTRY_COMPARE(dialog->stage(), UpdateStage::error);
    const QString shownText = labelText(dialog, u"errorText"_s);
    // "Download failed: " is 17 characters, so size > 17 requires a non-empty reason after the
    // prefix.
    if (text.isEmpty())
        QVERIFY2(shownText.startsWith(u"Download failed: "_s) && shownText.size() > 17,
            qPrintable(shownText));
    else
        QCOMPARE(shownText, text);
    // errorText holds the reason alone; the label adds the prefix.
    QCOMPARE(u"Download failed: "_s + dialog->errorText(), shownText);
    // In the error stage the close button reads Cancel, and Retry takes the place of Later.
    QCOMPARE(button(dialog, u"closeButton"_s)->text(), u"Cancel"_s);
    QVERIFY(shown(dialog, u"retryButton"_s));
    QVERIFY(!shown(dialog, u"laterButton"_s));

    // Retry goes to the same server, now answering in full; two requests show Retry issued a fresh
    // one.
    server.setRespond(HttpTestServer::answer(200, body));
    click(button(dialog, u"retryButton"_s));
    QTRY_COMPARE(dialog->stage(), UpdateStage::readyToInstall);
    QVERIFY(dialog->errorText().isEmpty());
    QCOMPARE(server.requests(), 2);
}

void TestUpdateDialog::errorCancelCloses()
{
    // Even the forced dialog: the force-update screen beneath it stays.
    AppUpdateDialog *dialog = open(offer(u"ftp://example.invalid/setup.exe"_s), true);
    // An ftp address fails on the click itself: QCOMPARE, not QTRY, so no network wait is
    // involved.
    click(button(dialog, u"downloadButton"_s));
    QCOMPARE(dialog->stage(), UpdateStage::error);
    // In the error stage, Cancel closes even a forced dialog.
    click(button(dialog, u"closeButton"_s));
    QVERIFY(!dialog->isVisible());
}

void TestUpdateDialog::updateAndRestart_data()
{
    QTest::addColumn<QString>("verifyError");
    QTest::addColumn<QString>("startError");
    QTest::addColumn<bool>("realVerifier");
    // runs tells whether the installer should be launched and the application asked to exit.
    QTest::addColumn<bool>("runs");
    QTest::newRow("verified and started") << QString() << QString() << false << true;
    QTest::newRow("verification refuses")
        << u"The installer is not signed."_s << QString() << false << false;
    QTest::newRow("cannot start") << QString() << u"Access is denied."_s << false << false;
    // The platform's own check: where none exists the installer is never run.
    QTest::newRow("platform check")
        << QString() << QString() << true << InstallerSignature::isSupported();
}

void TestUpdateDialog::updateAndRestart()
{
    QFETCH(QString, verifyError);
    QFETCH(QString, startError);
    QFETCH(bool, realVerifier);
    QFETCH(bool, runs);
    // Empty strings in the data mean no injected failure.
    if (!verifyError.isEmpty())
        m_verifyError = verifyError;
    if (!startError.isEmpty())
        m_startError = startError;
    m_realVerifier = realVerifier;
    // The real check needs the signer the installer must carry.
    if (realVerifier)
        Preferences::instance().setValue(InstallerVerifier::signerKey(), u"Corvel Engineering"_s);
    // The guard clears the signer preference when the test ends, including the early return and
    // failed checks.
    const auto forget
        = qScopeGuard([] { Preferences::instance().remove(InstallerVerifier::signerKey()); });

    const QByteArray body = HttpTestServer::body(64000);
    HttpTestServer server;
    AppUpdateDialog *dialog = open(offer(server.url()), false);
    downloadToReadyToInstall(dialog, server, body);

    click(button(dialog, u"updateButton"_s));
    // Verification happens exactly once, with the announced size equal to the body served, before
    // anything is started.
    QCOMPARE(m_verified, QList<std::optional<qint64>> {qint64(body.size())});
    if (runs) {
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started.at(0).first, dialog->installerPath());
        // The downloaded installer is started with /CLOSEAPPLICATIONS, then the application is
        // asked to exit with code 0.
        QCOMPARE(m_started.at(0).second, QStringList {u"/CLOSEAPPLICATIONS"_s});
        QCOMPARE(m_exits, QList<int> {0});
        // After a launch the update button stays disabled.
        QVERIFY(!button(dialog, u"updateButton"_s)->isEnabled());
        return;
    }
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_exits.isEmpty());
    // On failure the dialog stays ready to install and reports through an error toast instead.
    QCOMPARE(dialog->stage(), UpdateStage::readyToInstall);
    QVERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->title(), u"Update Failed"_s);
    QCOMPARE(AppToast::current()->type(), ToastType::error);
    // Each row sets at most one reason; when neither is set, the platform verifier's own message
    // must mention the code signature.
    const QString reason = !verifyError.isEmpty() ? verifyError : startError;
    if (!reason.isEmpty())
        QCOMPARE(AppToast::current()->subtitle(), reason);
    else
        QVERIFY2(AppToast::current()->subtitle().contains(u"code signature"_s),
            qPrintable(AppToast::current()->subtitle()));
}

void TestUpdateDialog::forcedDialogCannotBeDismissed()
{
    const QByteArray body = HttpTestServer::body(4000);
    HttpTestServer server;
    AppUpdateDialog *dialog = open(offer(server.url()), true);
    QVERIFY(!shown(dialog, u"laterButton"_s));

    // Escape and close() are both refused, and the window carries no close button.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    // Still undismissable after the download completes.
    downloadToReadyToInstall(dialog, server, body);
    QVERIFY(!shown(dialog, u"laterButton"_s));
    QVERIFY(shown(dialog, u"updateButton"_s));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
}

void TestUpdateDialog::closingTheDialogClosesTheConnection()
{
    HttpTestServer server([](QTcpSocket *socket) {
        // Announces 100000 bytes, sends 1000 and leaves the connection open, so closing happens
        // mid-download.
        socket->write(HttpTestServer::head(200, 100000) + QByteArray(1000, 'x'));
    });
    AppUpdateDialog *dialog = open(offer(server.url()), false);
    QSignalSpy stages(dialog, &AppUpdateDialog::stageChanged);
    click(button(dialog, u"downloadButton"_s));
    QTRY_COMPARE(dialog->bytesReceived(), qint64(1000));

    // An unforced dialog accepts close() mid-download, and the server sees its connection closed.
    QVERIFY(dialog->close());
    QTRY_COMPARE(server.closedConnections(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(stages.size(), 1); // downloading only: closing is not a failure
}

void TestUpdateDialog::launchStore_data()
{
    QTest::addColumn<QString>("protocolUrl");
    QTest::addColumn<QString>("webUrl");
    QTest::addColumn<QStringList>("openable");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<bool>("toast");

    // The store-application address is tried first, then the web page; when neither opens, an info
    // toast shows the web address.
    const QString app = u"store-app://pdp/?productid=MK1"_s;
    const QString web = u"https://store.example/detail/MK1"_s;
    QTest::newRow("store application opens")
        << app << web << QStringList {app} << QStringList {app} << false;
    QTest::newRow("falls back to the web page")
        << app << web << QStringList {web} << QStringList {app, web} << false;
    QTest::newRow("neither opens") << app << web << QStringList() << QStringList {app, web} << true;
    // With nothing configured, nothing is tried and the toast still appears, with an empty
    // subtitle.
    QTest::newRow("nothing configured")
        << QString() << QString() << QStringList() << QStringList() << true;
}

void TestUpdateDialog::launchStore()
{
    QFETCH(QString, protocolUrl);
    QFETCH(QString, webUrl);
    QFETCH(QStringList, openable);
    QFETCH(QStringList, tried);
    QFETCH(bool, toast);
    if (!protocolUrl.isEmpty())
        Preferences::instance().setValue(StorePage::protocolUrlKey(), protocolUrl);
    if (!webUrl.isEmpty())
        Preferences::instance().setValue(StorePage::webUrlKey(), webUrl);
    m_openable = openable;

    // Opening the store leaves the download address unused.
    AppUpdateDialog *dialog = open(offer(u"http://127.0.0.1:1/setup.exe"_s), false);
    click(button(dialog, u"storeLink"_s));
    QStringList triedTexts;
    for (const QUrl &url : std::as_const(m_opened))
        triedTexts.append(url.toString());
    QCOMPARE(triedTexts, tried);
    QCOMPARE(AppToast::current() != nullptr, toast);
    if (toast) {
        QCOMPARE(AppToast::current()->title(), u"Store Link"_s);
        QCOMPARE(AppToast::current()->type(), ToastType::info);
        QCOMPARE(AppToast::current()->subtitle(), webUrl);
    }
    // Following the store link does not change the dialog's stage.
    QCOMPARE(dialog->stage(), UpdateStage::ready);
}

void TestUpdateDialog::forceUpdateScreen_data()
{
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<QString>("notice");
    QTest::newRow("message") << std::optional<QString>(u"Exports are broken in 1.0.16."_s)
                             << u"Exports are broken in 1.0.16."_s;
    QTest::newRow("release notes") << std::optional<QString>() << u"Faster rendering."_s;
}

void TestUpdateDialog::forceUpdateScreen()
{
    QFETCH(std::optional<QString>, message);
    QFETCH(QString, notice);

    // Forced with a minimum of 1.1.0, which the screen shows as the required version.
    VersionCheckResult result = offer(u"http://127.0.0.1:1/setup.exe"_s, message);
    result.forceUpdate = true;
    result.minSupportedVersion = u"1.1.0"_s;
    auto *screen = new ForceUpdateScreen(AppContext {}, result, m_host);
    // The fakes must be in place before any button is clicked, so both buttons record instead of
    // acting.
    screen->setEnvironment(environment());
    screen->resize(m_host->size());
    screen->show();

    QCOMPARE(labelText(screen, u"title"_s), u"Critical Update Required"_s);
    QCOMPARE(labelText(screen, u"yourVersionChip"_s), u"Your Version: v1.0.16"_s);
    QCOMPARE(labelText(screen, u"requiredChip"_s), u"Required: v1.1.0"_s);
    QCOMPARE(labelText(screen, u"noticeTitle"_s), u"Important Notice:"_s);
    QCOMPARE(labelText(screen, u"noticeText"_s), notice);
    QCOMPARE(button(screen, u"storeButton"_s)->text(), u"Update in Store"_s);
    QCOMPARE(button(screen, u"inAppUpdateButton"_s)->text(), u"In-App Update"_s);

    // With no store addresses set, the store button says where to go instead.
    click(button(screen, u"storeButton"_s));
    QVERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->title(), u"Store Link"_s);

    click(button(screen, u"inAppUpdateButton"_s));
    // In-App Update opens a forced dialog carrying the same result, which Escape cannot dismiss.
    AppUpdateDialog *dialog = screen->updateDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isForced());
    QCOMPARE(dialog->result(), result);
    QVERIFY(!shown(dialog, u"laterButton"_s));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
