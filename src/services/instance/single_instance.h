#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace markora {

// One running Markora per user. The first start takes a lock file in the application data
// folder and listens on a local socket; a later start finds the lock taken, hands its
// command-line arguments to the running one (which comes forward) and ends. The lock names
// the process that holds it, so a run that crashed or was killed leaves no lock that blocks
// the next start. Two starts at the same instant are settled by the lock alone: the one that
// finds it taken waits (a little) for the holder to listen rather than calling it dead.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // folder: where the lock lives (the application data folder).
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        first, // this is the only instance; later starts will be announced
        handedOver, // another instance runs and has been told, with the arguments
        otherUnreachable, // another instance holds the lock but did not take the message
    };
    // patience: how long a start waits for a holder of the lock to answer (it may have taken
    // the lock a moment ago and not be listening yet) before calling it unreachable.
    Claim claim(
        const QStringList &arguments, std::chrono::milliseconds patience = std::chrono::seconds(5));

    QString lockPath() const;
    // The local socket the instance of this folder listens on.
    static QString serverNameFor(const QString &folder);

    // Starts announced before anything was connected to activationRequested, oldest first;
    // they are handed out once.
    QList<QStringList> takePendingActivations();

    // The message a later start sends, and its reading; none for anything that is not one.
    static QByteArray encodeMessage(const QStringList &arguments);
    static std::optional<QStringList> decodeMessage(const QByteArray &message);
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;

Q_SIGNALS:
    // A later start was made while this instance runs.
    void activationRequested(const QStringList &arguments);

private:
    QString serverName() const;
    void listen();
    bool handOver(const QStringList &arguments) const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QList<QStringList> m_pending;
};

} // namespace markora
