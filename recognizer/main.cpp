// markora-recognizer: the built-in recognition engine served over HTTP, for a team that
// wants one recognition machine. Answers POST /api/ai-scan exactly as the application's
// built-in engine does.
#include "services/recognition/built_in_recognizer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTextStream>
#include <QtConcurrentRun>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

QHttpServerResponse toResponse(const TransportReply &reply)
{
    QHttpServerResponse response(QByteArrayLiteral("application/json"), reply.body,
                                 QHttpServerResponse::StatusCode(reply.status));
    return response;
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
                                    u"Address and port to listen on (port 0 picks a free one)."_s,
                                    u"ADDRESS:PORT"_s, u"127.0.0.1:8765"_s);
    options.addOption(listen);
    options.process(app);

    QTextStream err(stderr);
    const QString where = options.value(listen);
    const qsizetype colon = where.lastIndexOf(u':');
    bool portOk = false;
    const uint port = colon > 0 ? where.mid(colon + 1).toUInt(&portOk) : 0;
    QString host = colon > 0 ? where.left(colon) : QString();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    const QHostAddress address(host);
    if (!portOk || port > 65535 || address.isNull()) {
        err << "markora-recognizer: --listen expects ADDRESS:PORT, e.g. 0.0.0.0:8765\n";
        return 2;
    }

    QHttpServer server;
    server.route(BuiltInRecognizer::kScanPath, QHttpServerRequest::Method::Post,
                 [](const QHttpServerRequest &request) {
                     const QByteArray body = request.body();
                     return QtConcurrent::run(
                         [body] { return toResponse(BuiltInRecognizer::answer(body)); });
                 });
    const quint16 bound = server.listen(address, quint16(port));
    if (bound == 0) {
        err << "markora-recognizer: cannot listen on " << where << "\n";
        return 1;
    }
    // The first line names the address: scripts and tests read the port from it.
    QTextStream out(stdout);
    out << "listening on http://" << address.toString() << ":" << bound
        << BuiltInRecognizer::kScanPath << Qt::endl;
    return app.exec();
}
