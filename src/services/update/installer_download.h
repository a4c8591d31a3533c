#pragma once

#include "common/rest_timer.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

namespace markora {

// Streams the installer into the temporary folder, one chunk at a time, and reports progress
// after every chunk. A failed or cancelled transfer never leaves a half-written file under the
// installer's name: the file only appears once the whole body has arrived.
class InstallerDownload final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallerDownload)

public:
    // The usual installer size, used for the progress bar when the server announces none.
    static constexpr qint64 kAssumedSize = 14700680;
    // Far above any real installer; stops an endless answer from filling the disk.
    static constexpr qint64 kMaximumSize = qint64(1) << 30;
    static constexpr std::chrono::milliseconds kDefaultInactivityTimeout {30000};

    explicit InstallerDownload(QObject *parent = nullptr);
    ~InstallerDownload() override;

    // "Markora_Setup_v" + version + ".exe"; characters that could leave the folder or are not
    // allowed in file names are replaced, since the version comes from the web site.
    static QString fileNameFor(const QString &version);
    // received / expected within 0 … 1; 0.5 when nothing sensible is expected.
    static qreal progressOf(qint64 received, qint64 expected);

    // Empty: the system's temporary folder.
    void setTargetFolder(const QString &folder) { m_targetFolder = folder; }
    QString targetFolder() const;
    // How long the server may stay silent (before the answer and between chunks).
    void setInactivityTimeout(std::chrono::milliseconds timeout) { m_inactivityTimeout = timeout; }

    // Starts a fresh transfer, dropping any running one without a report.
    void start(const QString &url, const QString &version);
    // Stops the running transfer; it reports nothing further.
    void cancel();

    bool isRunning() const { return m_reply != nullptr; }
    qint64 bytesReceived() const { return m_received; }
    qint64 bytesExpected() const { return m_expected; }
    qreal progress() const { return progressOf(m_received, m_expected); }
    // The content length the server announced for the last transfer, if it did.
    std::optional<qint64> announcedLength() const { return m_announced; }
    // Set once a transfer has finished.
    QString installerPath() const { return m_installerPath; }

Q_SIGNALS:
    void progressChanged(qint64 received, qint64 expected);
    void finished(const QString &installerPath);
    void failed(const QString &error);

private:
    QNetworkAccessManager &network();
    bool acceptResponse();
    void readChunk();
    void onFinished();
    void onInactive();
    void fail(const QString &error);
    void release();

    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    std::unique_ptr<QSaveFile> m_file;
    RestTimer m_inactivity;
    std::chrono::milliseconds m_inactivityTimeout = kDefaultInactivityTimeout;
    QString m_targetFolder;
    QString m_version;
    bool m_accepted = false;
    qint64 m_received = 0;
    qint64 m_expected = 0;
    std::optional<qint64> m_announced;
    QString m_installerPath;
};

} // namespace markora
