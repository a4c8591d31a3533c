#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

namespace markora {

// One running Markora per user. The first start takes a lock file in the application data
// folder and listens on a local socket; a later start finds the lock taken, hands its
// command-line arguments to the running one (which comes forward) and ends. The lock names
// the process that holds it, so a run that crashed or was killed leaves no lock that blocks
// the next start.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // folder: where the lock lives (the application data folder).
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        first,          // this is the only instance; later starts will be announced
        handedOver,     // another instance runs and has been told, with the arguments
        otherUnreachable, // another instance holds the lock but did not take the message
    };
    Claim claim(const QStringList &arguments);

    QString lockPath() const;

Q_SIGNALS:
    // A later start was made while this instance runs.
    void activationRequested(const QStringList &arguments);

private:
    QString serverName() const;
    void listen();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace markora
