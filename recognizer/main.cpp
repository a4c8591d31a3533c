// markora-recognizer: the built-in recognition engine served over HTTP, for a team that
// wants one recognition machine. Answers POST /api/ai-scan exactly as the application's
// built-in engine does.
#include "scan_server.h"
#include "services/recognition/built_in_recognizer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTextStream>
#include <QThread>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Builds the server's TLS settings from a PEM certificate chain and a PEM private key, writing the
// reason to err and giving none when either cannot be used.
std::optional<QSslConfiguration> tlsConfiguration(
    const QString &certPath, const QString &keyPath, QTextStream &err)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certPath, QSsl::Pem);
    if (chain.isEmpty()) {
        err << "markora-recognizer: no PEM certificate in " << certPath << "\n";
        return std::nullopt;
    }
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        err << "markora-recognizer: cannot read " << keyPath << "\n";
        return std::nullopt;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key;
    // The file does not say which algorithm the key uses, so RSA, EC and DSA are tried in that
    // order and the first key that loads is kept. No passphrase is passed, so an encrypted key
    // never loads.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        err << "markora-recognizer: no unencrypted PEM private key in " << keyPath << "\n";
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // The server asks clients for no certificate, and only TLS 1.2 or later is offered.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

// Leaves value at its default when the option is absent, and refuses anything that is not a whole
// number or is below min; "--timeout 0" with min 1 fails. The caller checks the upper bounds.
bool readCount(
    const QCommandLineParser &options, const QCommandLineOption &option, qint64 min, qint64 &value)
{
    if (!options.isSet(option))
        return true;
    bool ok = false;
    const qint64 read = options.value(option).toLongLong(&ok);
    if (!ok || read < min)
        return false;
    value = read;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"markora-recognizer"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(MARKORA_VERSION));

    QCommandLineParser options;
    options.setApplicationDescription(
        u"Serves Markora's offline recognition engine at /api/ai-scan."_s);
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption listen(u"listen"_s,
        u"Address and port to listen on (port 0 picks a free one)."_s, u"ADDRESS:PORT"_s,
        u"127.0.0.1:8765"_s);
    const QCommandLineOption tokenFile(u"token-file"_s,
        u"File holding the access token that clients send as 'Authorization: Bearer'. Required "
        "for any address but loopback."_s,
        u"FILE"_s);
    const QCommandLineOption tlsCert(
        u"tls-cert"_s, u"PEM certificate (chain) to serve https."_s, u"FILE"_s);
    const QCommandLineOption tlsKey(
        u"tls-key"_s, u"PEM private key of the certificate."_s, u"FILE"_s);
    const QCommandLineOption maxBody(
        u"max-body-mb"_s, u"Largest request body in MiB (default 32)."_s, u"MIB"_s);
    const QCommandLineOption timeout(u"timeout"_s,
        u"Seconds for a request head to arrive and for a quiet connection to be "
        "kept (default 10)."_s,
        u"SECONDS"_s);
    const QCommandLineOption maxRequests(u"max-requests"_s,
        u"Requests received or answered at once; more get 503 (default: one "
        "per processor core)."_s,
        u"COUNT"_s);
    const QCommandLineOption maxConnections(u"max-connections"_s,
        u"Open connections at once; more get 503 (default 64)."_s, u"COUNT"_s);
    options.addOptions(
        {listen, tokenFile, tlsCert, tlsKey, maxBody, timeout, maxRequests, maxConnections});
    options.process(app);

    QTextStream err(stderr);
    const QString where = options.value(listen);
    // Splitting at the last colon lets an IPv6 address with a port through: "[::1]:8765" gives the
    // host "[::1]", whose brackets are removed below, and the port "8765". An empty host (":8765")
    // or no colon at all leaves portOk false.
    const qsizetype colon = where.lastIndexOf(u':');
    bool portOk = false;
    const uint port = colon > 0 ? where.mid(colon + 1).toUInt(&portOk) : 0;
    QString host = colon > 0 ? where.left(colon) : QString();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    const QHostAddress address(host);
    // QHostAddress parses numeric addresses only, so a host name such as "localhost" is null here
    // and refused.
    if (!portOk || port > 65535 || address.isNull()) {
        err << "markora-recognizer: --listen expects ADDRESS:PORT, e.g. 0.0.0.0:8765\n";
        return 2;
    }

    ScanServer::Limits limits;
    // qMax keeps the default at one or more requests even when the core count is not known.
    limits.maxInFlight = qMax(1, QThread::idealThreadCount());
    // The defaults are put in the options' units, so an option left out keeps its default. The
    // timeout is turned into whole seconds.
    qint64 bodyMib = limits.maxBodyBytes / (1024 * 1024);
    qint64 seconds = limits.timeout.count() / 1000;
    qint64 inFlight = limits.maxInFlight;
    qint64 connections = limits.maxConnections;
    // The upper bounds keep the int conversions and the byte count below from overflowing; 1024
    // MiB is 2^30 bytes.
    if (!readCount(options, maxBody, 1, bodyMib) || !readCount(options, timeout, 1, seconds)
        || !readCount(options, maxRequests, 1, inFlight)
        || !readCount(options, maxConnections, 1, connections) || bodyMib > 1024 || inFlight > 1024
        || connections > 100000 || seconds > 3600) {
        err << "markora-recognizer: --max-body-mb (1-1024), --timeout (1-3600 s), "
               "--max-requests and --max-connections take positive whole numbers\n";
        return 2;
    }
    // For example, 32 MiB becomes 33554432 bytes.
    limits.maxBodyBytes = bodyMib * 1024 * 1024;
    limits.timeout = std::chrono::seconds(seconds);
    limits.maxInFlight = int(inFlight);
    limits.maxConnections = int(connections);

    QByteArray token;
    if (options.isSet(tokenFile)) {
        QFile file(options.value(tokenFile));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "markora-recognizer: cannot read the token file " << file.fileName() << "\n";
            return 2;
        }
        // Only the first 4096 bytes are read, and trimming drops a trailing newline, so a file of
        // only white space counts as empty.
        token = file.read(4096).trimmed();
        if (token.isEmpty()) {
            err << "markora-recognizer: the token file " << file.fileName() << " is empty\n";
            return 2;
        }
    }
    // Without a token only loopback addresses are served.
    if (token.isEmpty() && !address.isLoopback()) {
        err << "markora-recognizer: listening on " << address.toString()
            << " needs an access token (--token-file); without one only loopback addresses "
               "are served\n";
        return 2;
    }

    ScanServer server(limits, token);
    // A certificate without its key, or a key without its certificate, is refused.
    if (options.isSet(tlsCert) != options.isSet(tlsKey)) {
        err << "markora-recognizer: --tls-cert and --tls-key go together\n";
        return 2;
    }
    if (options.isSet(tlsCert)) {
        const std::optional<QSslConfiguration> tls
            = tlsConfiguration(options.value(tlsCert), options.value(tlsKey), err);
        if (!tls)
            return 2;
        server.setTls(*tls);
    } else if (!address.isLoopback()) {
        err << "markora-recognizer: warning: serving plain http on " << address.toString()
            << "; clients send their key only over https (--tls-cert, --tls-key)\n";
        err.flush();
    }

    // listen gives the port actually bound, which is how a requested port 0 becomes a real one,
    // and gives 0 on failure.
    const quint16 bound = server.listen(address, quint16(port));
    if (bound == 0) {
        err << "markora-recognizer: cannot listen on " << where << "\n";
        return 1;
    }
    // The first line names the address: scripts and tests read the port from it.
    QTextStream out(stdout);
    const QString shownHost = address.protocol() == QAbstractSocket::IPv6Protocol
        ? u"["_s + address.toString() + u"]"_s
        : address.toString();
    out << (server.usesTls() ? "listening on https://" : "listening on http://") << shownHost << ":"
        << bound << BuiltInRecognizer::kScanPath << Qt::endl;
    return app.exec();
}
