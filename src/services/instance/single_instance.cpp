#include "services/instance/single_instance.h"

#include "common/logging.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace markora {

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(u"markora.lock"_s);
}

QString SingleInstance::serverName() const
{
    // One name per data folder: the folder is the user's own, so two users (or a test's
    // sandbox) never meet.
    const QByteArray hash = QCryptographicHash::hash(
        QDir(m_folder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return u"markora-"_s + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::Claim SingleInstance::claim(const QStringList &arguments)
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: only a holder that no longer runs gives the lock up.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Claim::first;
    }
    m_lock.reset();

    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (socket.waitForConnected(1000)) {
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        out << arguments;
        socket.write(message);
        if (socket.waitForBytesWritten(1000)) {
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return Claim::handedOver;
        }
    }
    qCWarning(lcApp) << "Another Markora holds" << lockPath() << "but does not answer";
    return Claim::otherUnreachable;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Only the same user may knock.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a run that crashed is ours to clear: we hold the lock.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName())) {
        qCWarning(lcApp) << "Later starts cannot reach this one:" << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QPointer<QLocalSocket> guard(socket);
            const auto read = [this, guard] {
                if (!guard)
                    return;
                // A start hands over a few arguments; anything larger is not one.
                if (guard->bytesAvailable() > 64 * 1024) {
                    guard->abort();
                    return;
                }
                QDataStream in(guard.data());
                in.startTransaction();
                QStringList arguments;
                in >> arguments;
                if (in.commitTransaction())
                    Q_EMIT activationRequested(arguments);
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
}

} // namespace markora
