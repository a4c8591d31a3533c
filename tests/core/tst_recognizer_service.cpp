// The recognition service program over real HTTP: started on a free port, it answers the OCR
// request and refuses a malformed one.
#include <QBuffer>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRecognizerService : public QObject
{
    Q_OBJECT

private:
    QProcess m_service;
    QUrl m_url;
    QNetworkAccessManager m_network;

    QNetworkReply *post(const QByteArray &body)
    {
        QNetworkRequest request(m_url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setTransferTimeout(60000);
        QNetworkReply *reply = m_network.post(request, body);
        reply->setParent(this);
        return reply;
    }

    static int statusOf(QNetworkReply *reply)
    {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service.start(QStringLiteral(MARKORA_RECOGNIZER), {u"--listen"_s, u"127.0.0.1:0"_s});
        QVERIFY(m_service.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_service.canReadLine(), 20000);
        const QString line = QString::fromUtf8(m_service.readLine()).trimmed();
        const QRegularExpressionMatch m
            = QRegularExpression(u"^listening on (http://\\S+)$"_s).match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        m_url = QUrl(m.captured(1));
        QCOMPARE(m_url.path(), u"/api/ai-scan"_s);
    }

    void cleanupTestCase()
    {
        m_service.kill();
        m_service.waitForFinished();
    }

    void answersOcrRequest()
    {
        QImage image(500, 160, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            QFont font(u"DejaVu Sans"_s);
            font.setPixelSize(32);
            p.setFont(font);
            p.drawText(QRectF(0, 0, 500, 160), Qt::AlignCenter, u"48.25"_s);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QJsonObject body {{u"imageBase64"_s, QString::fromLatin1(png.toBase64())},
                                {u"type"_s, u"paddleocr"_s}};

        QNetworkReply *reply = post(QJsonDocument(body).toJson(QJsonDocument::Compact));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(statusOf(reply), 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        const QJsonArray detections = answer[u"data"_s][0][u"text_detections"_s].toArray();
        QCOMPARE(detections.size(), 1);
        QCOMPARE(detections[0][u"text_prediction"_s][u"text"_s].toString(), u"48.25"_s);
        QCOMPARE(detections[0][u"bounding_box"_s][u"points"_s].toArray().size(), 4);
    }

    void refusesMalformedRequest()
    {
        QNetworkReply *reply = post("{\"type\": \"paddleocr\", \"imageBase64\": 12");
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(statusOf(reply), 400);
        QVERIFY(QJsonDocument::fromJson(reply->readAll()).object().contains(u"error"_s));
    }
};

QTEST_MAIN(TestRecognizerService)
#include "tst_recognizer_service.moc"
