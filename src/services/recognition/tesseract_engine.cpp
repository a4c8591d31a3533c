#include "services/recognition/tesseract_engine.h"

#include "common/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRectF>
#include <QRegularExpression>
#include <QTransform>

#include <tesseract/baseapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

#if defined(__GNUC__)
// The engine's library is built with OpenMP and would spread one page over every core; the
// machine is shared with the interface, so each engine works on its own thread alone.
extern "C" void omp_set_num_threads(int) __attribute__((weak));
#endif

namespace markora {

namespace {

// Where the English model may be: beside the program (a Windows installation ships it there),
// the TESSDATA_PREFIX the user set, or the library's own default.
QList<QByteArray> dataFolders()
{
    QList<QByteArray> folders;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u"/tessdata"_s;
        if (QFileInfo::exists(beside + u"/eng.traineddata"_s))
            folders.append(QDir::toNativeSeparators(beside).toLocal8Bit());
    }
    folders.append(QByteArray()); // the library's default and TESSDATA_PREFIX
    for (const char *known : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tessdata"}) {
        if (QFileInfo::exists(QString::fromLatin1(known) + u"/eng.traineddata"_s))
            folders.append(QByteArray(known));
    }
    return folders;
}

struct EngineDeleter
{
    void operator()(tesseract::TessBaseAPI *api) const
    {
        api->End();
        delete api;
    }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;

// Drawings hold numbers, symbols and a few words: the word lists would "correct" 0.05 into
// a word, so they stay unloaded.
Engine makeEngine()
{
    const std::vector<std::string> names {"load_system_dawg", "load_freq_dawg",
                                          "load_punc_dawg",   "load_number_dawg",
                                          "load_unambig_dawg", "load_bigram_dawg"};
    const std::vector<std::string> values(names.size(), "0");
    for (const QByteArray &folder : dataFolders()) {
        Engine api(new tesseract::TessBaseAPI);
        const char *path = folder.isEmpty() ? nullptr : folder.constData();
        if (api->Init(path, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false)
            == 0) {
            api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
            api->SetVariable("user_defined_dpi", "200");
            return api;
        }
    }
    qCWarning(lcRecognition) << "OCR engine: English language data not found";
    return nullptr;
}

tesseract::TessBaseAPI *threadEngine()
{
    // One engine per thread, never shared: the library's engine is not reentrant.
    thread_local Engine engine = [] {
#if defined(__GNUC__)
        if (omp_set_num_threads)
            omp_set_num_threads(1);
#endif
        return makeEngine();
    }();
    return engine.get();
}

struct Reading
{
    QString text;
    double confidence = 0;
    QRectF box; // pixels of the unturned image
    bool vertical = false;
};

QList<Reading> readLines(tesseract::TessBaseAPI &api, const QImage &gray, int quarterTurns,
                         const QSize &original)
{
    api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    if (api.Recognize(nullptr) != 0)
        return {};
    QList<Reading> readings;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return readings;
    const tesseract::PageIteratorLevel level = tesseract::RIL_TEXTLINE;
    do {
        const std::unique_ptr<char[]> raw(it->GetUTF8Text(level));
        if (!raw)
            continue;
        const QString text = QString::fromUtf8(raw.get()).simplified();
        if (text.isEmpty())
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!it->BoundingBox(level, &left, &top, &right, &bottom))
            continue;
        QRectF box(QPointF(left, top), QPointF(right, bottom));
        // Back to the unturned image: a clockwise quarter turn took (x, y) of the W × H image
        // to (H − y, x); three quarter turns took it to (y, W − x).
        if (quarterTurns == 1)
            box = QRectF(QPointF(box.top(), original.height() - box.right()),
                         QPointF(box.bottom(), original.height() - box.left()));
        else if (quarterTurns == 3)
            box = QRectF(QPointF(original.width() - box.bottom(), box.left()),
                         QPointF(original.width() - box.top(), box.right()));
        readings.append({text, it->Confidence(level) / 100.0, box, quarterTurns % 2 == 1});
    } while (it->Next(level));
    return readings;
}

double overlapOfSmaller(const QRectF &a, const QRectF &b)
{
    const QRectF common = a.intersected(b);
    if (common.isEmpty())
        return 0;
    const double smaller = std::min(a.width() * a.height(), b.width() * b.height());
    return smaller > 0 ? common.width() * common.height() / smaller : 0;
}

bool hasDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Hatching, leaders and title-block art read as strings of punctuation and stray letters;
// drawing text is digits, capitals and a few signs.
bool looksLikeNoise(const QString &text)
{
    static const QString signs = u" .,±+-/()°Ø⌀×:|[]"_s;
    qsizetype odd = 0;
    for (const QChar c : text) {
        if (!(c.isDigit() || (c.isLetter() && c.unicode() < 128) || signs.contains(c)))
            ++odd;
    }
    return double(odd) > 0.2 * double(text.size());
}

} // namespace

bool TesseractEngine::available()
{
    return threadEngine() != nullptr;
}

QList<OcrToken> TesseractEngine::recognize(const QByteArray &imageBytes)
{
    QImage image;
    if (!image.loadFromData(imageBytes))
        return {};
    return recognize(image);
}

QList<OcrToken> TesseractEngine::recognize(const QImage &image)
{
    tesseract::TessBaseAPI *api = threadEngine();
    if (!api || image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);

    QList<Reading> readings = readLines(*api, gray, 0, gray.size());
    // What reads better turned is vertical text; text that runs across reads better upright.
    for (const int turns : {1, 3}) {
        const QImage turned = gray.transformed(QTransform().rotate(90.0 * turns));
        const QList<Reading> more = readLines(*api, turned, turns, gray.size());
        readings += more;
    }
    api->Clear();

    // One reading of each place: the passes overlap, and every pass also produces noise where
    // the text runs the other way. A reading whose shape contradicts its pass (a vertical box
    // read upright, a square scrap read turned) is noise; of the rest, longer and more
    // confident readings claim their place first.
    QList<Reading> candidates;
    for (const Reading &r : std::as_const(readings)) {
        const bool tall = r.box.height() > 1.5 * r.box.width();
        if (r.vertical ? !tall : (tall && r.text.size() > 1))
            continue;
        candidates.append(r);
    }
    const auto weight = [](const Reading &r) {
        return r.confidence * double(std::min<qsizetype>(r.text.size(), 8));
    };
    std::sort(candidates.begin(), candidates.end(),
              [&weight](const Reading &a, const Reading &b) { return weight(a) > weight(b); });
    QList<OcrToken> tokens;
    QList<QRectF> taken;
    for (const Reading &r : std::as_const(candidates)) {
        const bool clash = std::any_of(taken.begin(), taken.end(), [&r](const QRectF &t) {
            return overlapOfSmaller(t, r.box) > 0.5;
        });
        if (clash)
            continue;
        const QString text = repairReading(r.text);
        if (!hasDigit(text) && text.size() < 2)
            continue;
        if (looksLikeNoise(text))
            continue;
        qCDebug(lcRecognition) << "OCR read" << text << r.confidence << r.box;
        taken.append(r.box);
        tokens.append({text, std::clamp(r.confidence, 0.0, 1.0),
                       {r.box.topLeft(), r.box.topRight(), r.box.bottomRight(),
                        r.box.bottomLeft()}});
    }
    return tokens;
}

QString TesseractEngine::repairReading(const QString &text)
{
    // "@12.5", "© 6.5", "2X@4" → the diameter sign, glued to its number.
    static const QRegularExpression misreadDiameter(u"(^|[\\sxX])[@©®¢]\\s?(?=\\.?\\d)"_s);
    // "25.40 +0.05" with nothing below zero: the engine lost the lower half of "±".
    static const QRegularExpression lostPlusMinus(u"^(\\S*\\d)\\s*\\+\\s?(\\d*\\.\\d+)$"_s);
    QString repaired = text;
    repaired.replace(misreadDiameter, u"\\1Ø"_s);
    repaired.replace(lostPlusMinus, u"\\1 ±\\2"_s);
    repaired.replace(u'—', u'-');
    return repaired;
}

QJsonObject TesseractEngine::toAnswer(const QList<OcrToken> &tokens)
{
    QJsonArray detections;
    for (const OcrToken &t : tokens) {
        QJsonArray points;
        for (const QPointF &p : t.points)
            points.append(QJsonObject {{u"x"_s, p.x()}, {u"y"_s, p.y()}});
        detections.append(QJsonObject {
            {u"text_prediction"_s,
             QJsonObject {{u"text"_s, t.text}, {u"confidence"_s, t.confidence}}},
            {u"bounding_box"_s, QJsonObject {{u"points"_s, points}}},
        });
    }
    return QJsonObject {
        {u"data"_s, QJsonArray {QJsonObject {{u"text_detections"_s, detections}}}}};
}

} // namespace markora
