/*
 * Downloads the installer over one network reply into a QSaveFile that becomes visible only on
 * commit. start() checks the address and opens the request. Each readyRead goes through
 * readChunk(), which accepts the response once (status 200, size limit, file opened) and then
 * appends bytes. onFinished() checks status, error and length, then commits. fail() and release()
 * end a transfer from any point, and a restarting inactivity timer covers silence before and
 * between chunks.
 */
#include "services/update/installer_download.h"

#include "common/logging.h"
#include "services/update/update_address.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace markora {

InstallerDownload::InstallerDownload(QObject *parent)
    : QObject(parent)
    , m_inactivity(this, [this] { onInactive(); })
{
}

InstallerDownload::~InstallerDownload()
{
    release();
}

QString InstallerDownload::fileNameFor(const QString &version)
{
    QString safe;
    // Longer versions are cut to 64 characters. Every character except ASCII letters, digits, '.',
    // '-' and '_' becomes '_'; for example, "2.4 beta/1" gives "Markora_Setup_v2.4_beta_1.exe".
    for (const QChar c : version.left(64)) {
        const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')
            || (c >= u'A' && c <= u'Z') || c == u'.' || c == u'-' || c == u'_';
        safe += allowed ? c : u'_';
    }
    return u"Markora_Setup_v"_s + safe + u".exe"_s;
}

qreal InstallerDownload::progressOf(qint64 received, qint64 expected)
{
    // For example, 7350340 of 14700680 gives 0.5, and more than expected stays at 1.0.
    if (expected < 1)
        return 0.5;
    return std::clamp(qreal(received) / qreal(expected), 0.0, 1.0);
}

QString InstallerDownload::targetFolder() const
{
    if (!m_targetFolder.isEmpty())
        return m_targetFolder;
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Falls back to Qt's temporary path when the standard location yields nothing.
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

QNetworkAccessManager &InstallerDownload::network()
{
    // Created on first use and parented to this object, so it is deleted with it.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

void InstallerDownload::start(const QString &url, const QString &version)
{
    // Dropping the previous reply first keeps its signals from reaching the new transfer's state.
    release();
    m_version = version;
    m_accepted = false;
    m_received = 0;
    m_expected = 0;
    m_announced.reset();
    m_installerPath.clear();

    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Rejects empty, malformed and non-http(s) addresses, and addresses without a host, before the
    // trust check.
    if (url.isEmpty() || !address.isValid() || (scheme != u"http" && scheme != u"https")
        || address.host().isEmpty()) {
        fail(u"No valid download address is configured."_s);
        return;
    }
    if (!UpdateAddress::isTrusted(address)) {
        fail(UpdateAddress::refusal(address));
        return;
    }

    QNetworkRequest request(address);
    // With this policy each redirect waits for redirectAllowed(), which guardRedirects() emits
    // only for trusted targets.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The body is stored as it arrives: an encoded transfer would make the announced length
    // disagree with what lands on disk and break the completeness check.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = network().get(request);
    UpdateAddress::guardRedirects(m_reply);
    connect(m_reply, &QNetworkReply::readyRead, this, &InstallerDownload::readChunk);
    connect(m_reply, &QNetworkReply::finished, this, &InstallerDownload::onFinished);
    // Armed here, the timer also covers the wait for the first answer.
    m_inactivity.start(m_inactivityTimeout);
}

void InstallerDownload::cancel()
{
    release();
}

bool InstallerDownload::acceptResponse()
{
    // Runs its checks only once per transfer; later chunks pass straight through.
    if (m_accepted)
        return true;
    const QVariant statusValue = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Before the headers have arrived there is no status yet, so this returns false without
    // failing.
    if (!statusValue.isValid())
        return false;
    // Any other status is reported when the reply finishes: aborting it here races with the
    // error the network layer is already delivering for it.
    if (statusValue.toInt() != 200)
        return false;

    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() >= 0)
        m_announced = length.toLongLong();
    if (m_announced && *m_announced > kMaximumSize) {
        fail(u"The installer is too large (%1 bytes)."_s.arg(*m_announced));
        return false;
    }
    // Without an announced length, progress is measured against kAssumedSize.
    m_expected = m_announced.value_or(kAssumedSize);

    const QString folder = targetFolder();
    QDir().mkpath(folder);
    m_file = std::make_unique<QSaveFile>(QDir(folder).filePath(fileNameFor(m_version)));
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(u"Could not write the installer: "_s + m_file->errorString());
        return false;
    }
    m_accepted = true;
    // Reports 0 bytes so the progress bar appears before any data.
    Q_EMIT progressChanged(m_received, m_expected);
    return true;
}

void InstallerDownload::readChunk()
{
    if (!m_reply)
        return;
    if (!acceptResponse()) {
        // acceptResponse() may have called fail(), which clears m_reply.
        if (m_reply)
            m_reply->readAll(); // an error page, not the installer
        return;
    }
    // Every readyRead restarts the silence window.
    m_inactivity.start(m_inactivityTimeout);
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    // For example, with 1000 bytes announced and 900 received, a 200-byte chunk fails, because
    // 1100 exceeds 1000.
    const qint64 limit = m_announced.value_or(kMaximumSize);
    if (m_received + chunk.size() > limit) {
        fail(m_announced ? u"The server sent more data than announced (%1 bytes)."_s.arg(limit)
                         : u"The installer is too large (over %1 bytes)."_s.arg(limit));
        return;
    }
    if (m_file->write(chunk) != chunk.size()) {
        fail(u"Could not write the installer: "_s + m_file->errorString());
        return;
    }
    m_received += chunk.size();
    Q_EMIT progressChanged(m_received, m_expected);
}

void InstallerDownload::onFinished()
{
    if (!m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The HTTP status is checked before the reply error, so an error status is reported with its
    // code rather than a generic network message.
    if (status.isValid() && status.toInt() != 200) {
        fail(u"Server returned HTTP "_s + QString::number(status.toInt()));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    // Drains any bytes still buffered, and accepts the response if no readyRead came.
    readChunk();
    if (!m_reply)
        return; // the last chunk failed and has been reported
    if (!m_accepted) {
        fail(u"The server sent no answer."_s);
        return;
    }
    if (m_announced && m_received != *m_announced) {
        fail(u"The connection closed early: %1 of %2 bytes arrived."_s.arg(m_received)
                 .arg(*m_announced));
        return;
    }
    if (m_received == 0) {
        fail(u"The server sent an empty installer."_s);
        return;
    }
    if (!m_file->commit()) {
        fail(u"Could not save the installer: "_s + m_file->errorString());
        return;
    }
    // Read before release(), which destroys the save file.
    const QString path = m_file->fileName();
    release();
    // Set after release(), which does not clear it; only start() does.
    m_installerPath = path;
    qCInfo(lcUpdate) << "installer downloaded:" << path << m_received << "bytes";
    Q_EMIT finished(path);
}

void InstallerDownload::onInactive()
{
    if (!m_reply)
        return;
    // A non-200 status already known at the timeout is reported instead of plain silence.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        fail(u"Server returned HTTP "_s + QString::number(status.toInt()));
    else
        fail(u"The server stopped responding."_s);
}

void InstallerDownload::fail(const QString &error)
{
    qCInfo(lcUpdate) << "installer download failed:" << error;
    // Runs before the signal, so isRunning() is already false in any handler of failed().
    release();
    Q_EMIT failed(error);
}

void InstallerDownload::release()
{
    m_inactivity.stop();
    if (m_reply) {
        // Disconnected first: the aborted transfer must not report anything.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        // deleteLater, because release() can run inside one of the reply's own signals, such as
        // readyRead via readChunk().
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // An uncommitted save file removes its temporary copy.
    m_file.reset();
}

} // namespace markora
