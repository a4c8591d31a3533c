#include "services/instance/single_instance.h"

#include "common/logging.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMetaMethod>
#include <QPointer>
#include <QThread>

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
    return serverNameFor(m_folder);
}

QString SingleInstance::serverNameFor(const QString &folder)
{
    // One name per data folder: the folder is the user's own, so two users (or a test's
    // sandbox) never meet.
    const QByteArray hash = QCryptographicHash::hash(
        QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return u"markora-"_s + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::Claim SingleInstance::claim(
    const QStringList &arguments, std::chrono::milliseconds patience)
{
    QDir().mkpath(m_folder);
    const QDeadlineTimer deadline(patience);
    bool told = false;
    // The lock file is made atomically (exclusive create), so of two starts exactly one gets
    // it. The other may come between the winner's lock and its listen: it tries again, and
    // either reaches the winner or, if the winner has gone meanwhile, takes the lock itself.
    for (;;) {
        m_lock = std::make_unique<QLockFile>(lockPath());
        // Never stale by age: only a holder that no longer runs gives the lock up.
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0)) {
            listen();
            return Claim::first;
        }
        m_lock.reset();
        if (handOver(arguments))
            return Claim::handedOver;
        if (deadline.hasExpired())
            break;
        if (!told) {
            qCDebug(lcApp) << "Another Markora holds" << lockPath() << "and is not listening yet";
            told = true;
        }
        QThread::msleep(20);
    }
    qCWarning(lcApp) << "Another Markora holds" << lockPath() << "but does not answer";
    return Claim::otherUnreachable;
}

bool SingleInstance::handOver(const QStringList &arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(encodeMessage(arguments));
    if (!socket.waitForBytesWritten(1000))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

QByteArray SingleInstance::encodeMessage(const QStringList &arguments)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments;
    return message;
}

std::optional<QStringList> SingleInstance::decodeMessage(const QByteArray &message)
{
    if (message.size() > kMaxMessageBytes)
        return std::nullopt;
    // Read item by item: the stream's own list reading reserves whatever count the first
    // four bytes claim.
    QDataStream in(message);
    quint32 count = 0;
    in >> count;
    // Every string takes at least its four-byte length.
    if (in.status() != QDataStream::Ok || count > quint32(message.size() / 4))
        return std::nullopt;
    QStringList arguments;
    arguments.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        QString argument;
        in >> argument;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        arguments.append(argument);
    }
    if (!in.atEnd())
        return std::nullopt;
    return arguments;
}

QList<QStringList> SingleInstance::takePendingActivations()
{
    return std::exchange(m_pending, {});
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
                if (guard->bytesAvailable() > kMaxMessageBytes) {
                    guard->abort();
                    return;
                }
                // The whole message is there once the sender has closed its end.
                const std::optional<QStringList> arguments
                    = decodeMessage(guard->peek(kMaxMessageBytes + 1));
                if (!arguments)
                    return;
                guard->skip(guard->bytesAvailable());
                static const QMetaMethod signal
                    = QMetaMethod::fromSignal(&SingleInstance::activationRequested);
                if (isSignalConnected(signal))
                    Q_EMIT activationRequested(*arguments);
                else
                    m_pending.append(*arguments);
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
}

} // namespace markora
