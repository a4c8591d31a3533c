/*
 * Runs the AI recognition of a drawing viewer as a QObject owned by the screen, reaching the
 * screen only through the Host callbacks. A region scan reads the drawing file off the interface
 * thread and gets page image bytes from the service. It maps the selected canvas rect into page
 * coordinates and takes features from a PDF text layer where there is one, otherwise from the
 * service's detector. It then shows the results for review, places balloons for the accepted ones
 * while skipping duplicates, and starts a background pass that names GD&T symbols. The rect
 * capture fills one existing balloon's inspection record from a single detected feature. The
 * full-page scan asks for a start number and runs the region scan over the whole canvas. After
 * each await a QPointer to this object is checked, because the screen and this object can be
 * destroyed while a step is pending.
 */
#include "screens/viewer_recognition.h"

#include "common/logging.h"
#include "models/enum_names.h"
#include "providers/balloons_notifier.h"
#include "services/recognition/ai_balloon_service.h"
#include "services/recognition/drawing_units.h"
#include "services/recognition/gdt_detector.h"
#include "services/recognition/image_thread_util.h"
#include "services/recognition/pdf_region_extractor.h"
#include "services/recognition/recognition_cancel.h"
#include "widgets/app_toast.h"
#include "widgets/recognition/ai_result_dialog.h"
#include "widgets/recognition/full_page_scan_dialog.h"
#include "widgets/recognition/scan_progress_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace markora {

// Every awaited call is built in a statement of its own before the co_await: GCC 12 destroys
// temporaries of an awaited full-expression (argument copies, parameter records) twice.

namespace {

// The canvas's fixed reference size. Balloon coordinates are fractions of it, which is why the
// margins below are divided by these values.
constexpr double kCanvasWidth = 1200.0;
constexpr double kCanvasHeight = 900.0;
constexpr QSizeF kFallbackImageSize {1200.0, 900.0};
constexpr double kGdtLeftMargin = 14.0 / kCanvasWidth;
constexpr double kLeftMargin = 6.0 / kCanvasWidth;
constexpr double kTopMargin = 4.0 / kCanvasHeight;
constexpr double kExtraWidth = 6.0 / kCanvasWidth;
constexpr double kExtraHeight = 8.0 / kCanvasHeight;
constexpr double kLeaderDx = -40.0;
constexpr double kLeaderDy = -50.0;
// Two balloons closer than this on both axes (2% of the canvas) and carrying the same nominal
// count as one.
constexpr double kDuplicateDistance = 0.02;
// The smallest scan region in image pixels; widenScanRegion grows smaller selections up to this
// size.
constexpr double kMinScanWidthPixels = 200.0;
constexpr double kMinScanHeightPixels = 60.0;
constexpr int kExtractingToastMs = 2500;

double unit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

struct FileRead
{
    bool exists = false;
    QByteArray bytes;
};

// Drawing files run to tens of megabytes: read them off the interface thread.
QCoro::Task<FileRead> readFile(QString path)
{
    QFuture<FileRead> work = QtConcurrent::run([path] {
        QFile file(path);
        // A missing file and one that cannot be opened both come back as exists = false. An empty
        // but readable file comes back as exists = true with no bytes.
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return FileRead {};
        return FileRead {true, file.readAll()};
    });
    co_return co_await work;
}

// Reading a page's text layer takes from a few to over a hundred milliseconds on large
// sheets. The worker holds copies of what it reads, so a scan whose screen closes meanwhile
// only drops the result.
QCoro::Task<PdfRegionExtractor::Reading> readTextLayer(QString path, int page, QRectF region)
{
    QFuture<PdfRegionExtractor::Reading> work = QtConcurrent::run(
        [path, page, region] { return PdfRegionExtractor::instance().read(path, page, region); });
    co_return co_await work;
}

QCoro::Task<QSizeF> measure(QByteArray image)
{
    QCoro::Task<QSizeF> measuring = ImageThreadUtil::getImageSize(image);
    const QSizeF size = co_await std::move(measuring);
    // An unreadable image falls back to 1200×900, so the PageFit scale never divides by a zero
    // size.
    co_return size.isEmpty() ? kFallbackImageSize : size;
}

Criticality criticalityOf(const QString &name)
{
    // Criticality names that are not recognised fall back to minor.
    return enumFromName<Criticality>(name, Criticality::minor);
}

bool isGdtFeature(const DetectedFeature &feature)
{
    // Either a symbol or a datum reference is enough. Such features get the wider left margin in
    // placeFeature.
    return feature.gdtSymbol.has_value() || feature.datumReference.has_value();
}

// A geometric tolerance reads as a number between 0 and 1; frames are candidates whatever
// their nominal.
bool isGdtCandidate(const DetectedFeature &feature)
{
    bool ok = false;
    // The number is tried first. "0.05" passes here, while "12.5", an empty nominal or text that
    // does not parse all go on to the frame test on the description.
    const double nominal = feature.nominalValue.value_or(QString()).trimmed().toDouble(&ok);
    if (ok && nominal > 0.0 && nominal < 1.0)
        return true;
    return GdtDetector::instance().isGdtFrame(feature.featureDescription.value_or(QString()));
}

} // namespace

QRectF ViewerRecognition::PageFit::canvasToImage(const QRectF &canvasRect) const
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    // The page is fitted inside the canvas with its aspect kept, and gx/gy are the empty bands on
    // either side. For a 2400×1200 image, s = min(0.5, 0.75) = 0.5, the drawn size is 1200×600, gx
    // = 0 and gy = 150.
    const double s = std::min(kCanvasWidth / w, kCanvasHeight / h);
    const double gx = (kCanvasWidth - w * s) / 2;
    const double gy = (kCanvasHeight - h * s) / 2;
    const auto x = [&](double cx) { return unit((cx * kCanvasWidth - gx) / (w * s)); };
    // Continuing that example, a canvas y of 0.5 is 450 px and maps to (450-150)/600 = 0.5. A
    // canvas y of 0.1 lands in the top band and clamps to 0, so selections that reach into a band
    // stop at the page edge.
    const auto y = [&](double cy) { return unit((cy * kCanvasHeight - gy) / (h * s)); };
    const double left = x(canvasRect.left());
    const double top = y(canvasRect.top());
    return QRectF(left, top, x(canvasRect.right()) - left, y(canvasRect.bottom()) - top);
}

QPointF ViewerRecognition::PageFit::imageToCanvas(QPointF imagePoint) const
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    const double s = std::min(kCanvasWidth / w, kCanvasHeight / h);
    const double gx = (kCanvasWidth - w * s) / 2;
    const double gy = (kCanvasHeight - h * s) / 2;
    // The inverse of canvasToImage without clamping, used to place detected boxes back on the
    // canvas.
    return {(imagePoint.x() * w * s + gx) / kCanvasWidth,
        (imagePoint.y() * h * s + gy) / kCanvasHeight};
}

QRectF ViewerRecognition::widenScanRegion(const QRectF &imageRect, QSizeF imageSize)
{
    // The minimum is capped at half the width (and 0.3 of the height) so a small image is not
    // swallowed whole. For a 4000×3000 page the minimum is 0.05 × 0.02. For a 300 px wide page,
    // 200/300 would be 0.67, which is capped to 0.5.
    const double minWidth = std::min(kMinScanWidthPixels / imageSize.width(), 0.5);
    const double minHeight = std::min(kMinScanHeightPixels / imageSize.height(), 0.3);
    if (imageRect.width() >= minWidth && imageRect.height() >= minHeight)
        return imageRect;
    const QPointF centre = imageRect.center();
    const double width = std::max(imageRect.width(), minWidth);
    const double height = std::max(imageRect.height(), minHeight);
    // The region grows about its centre, and each edge is clamped on its own. Near a page edge the
    // widened region is cut off there and can end up smaller than the minimum.
    const double left = unit(centre.x() - width / 2);
    const double top = unit(centre.y() - height / 2);
    const double right = unit(centre.x() + width / 2);
    const double bottom = unit(centre.y() + height / 2);
    return QRectF(left, top, right - left, bottom - top);
}

ViewerRecognition::ViewerRecognition(QWidget *screen, Host host)
    : QObject(screen)
    , m_screen(screen)
    , m_host(std::move(host))
    , m_service(m_host.recognition ? *m_host.recognition : AiBalloonService::instance())
{
}

ViewerRecognition::~ViewerRecognition() = default;

QCoro::Task<> ViewerRecognition::runAiRegionScan(QRectF canvasRect)
{
    // m_scanning is cleared and the count emitted only if this object outlived the scan.
    QPointer<ViewerRecognition> self(this);
    const int placed = co_await regionScan(canvasRect);
    if (self) {
        m_scanning = false;
        Q_EMIT regionScanFinished(placed);
    }
}

void ViewerRecognition::afterScan()
{
    // In continuous mode the scan tool is selected again, so the user can drag the next region
    // straight away.
    if (m_host.continuousScan())
        m_host.setTool(ToolMode::scanRegion);
}

QCoro::Task<int> ViewerRecognition::regionScan(QRectF canvasRect)
{
    QPointer<ViewerRecognition> self(this);
    const Drawing drawing = m_host.drawing();
    if (drawing.filePath.isEmpty()) {
        AppToast::info(
            m_screen, u"Load Drawing First"_s, u"Load a real blueprint drawing file first"_s);
        co_return 0;
    }
    // Set only after the path check, so the early return for a missing drawing never marks a scan
    // as running.
    m_scanning = true;
    const int page = m_host.currentPage();
    const bool pdf = drawing.filePath.endsWith(u".pdf"_s, Qt::CaseInsensitive);

    // Owned by this run: it ends with the coroutine, whichever way that goes.
    const std::unique_ptr<RecognitionCancel> owned = std::make_unique<RecognitionCancel>();
    RecognitionCancel *cancel = owned.get();
    const QPointer<ScanProgressDialog> progress = new ScanProgressDialog(m_screen);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    connect(progress, &ScanProgressDialog::cancelRequested, cancel, &RecognitionCancel::cancel);
    // Where the scan is: the page, then the engine's pass on it.
    const QString pageText = u"Page %1 of %2"_s.arg(page + 1).arg(std::max(1, drawing.pageCount));
    progress->setStatus(pageText + u" · reading the drawing"_s);
    connect(cancel, &RecognitionCancel::progressed, progress.data(),
        [progress, pageText](const RecognitionProgress &step) {
            progress->setStatus(pageText + u" · "_s + step.step, step.pass, step.passCount);
        });
    progress->open();
    Q_EMIT scanProgressShown(progress);
    // The dialog deletes itself on close, so every use goes through the QPointer.
    const auto closeProgress = [progress] {
        if (progress)
            progress->finish();
    };

    try {
        QCoro::Task<FileRead> reading = readFile(drawing.filePath);
        const FileRead file = co_await std::move(reading);
        // Every await below is followed by the same check: stop if this object is gone or the user
        // cancelled.
        if (!self || cancel->isCancelled())
            co_return 0;
        if (!file.exists) {
            closeProgress();
            AppToast::error(m_screen, u"Drawing File Not Found"_s, drawing.name);
            co_return 0;
        }
        // Asks the service for image bytes of the requested page. The raw file bytes may be a PDF.
        QCoro::Task<QByteArray> rendering = m_service.ensureImageBytes(file.bytes, page);
        const QByteArray image = co_await std::move(rendering);
        if (!self || cancel->isCancelled())
            co_return 0;
        QCoro::Task<QSizeF> measuring = measure(image);
        const QSizeF size = co_await std::move(measuring);
        if (!self || cancel->isCancelled())
            co_return 0;
        const PageFit fit {size};
        // The selection is mapped into page fractions before widening, because the minimum size is
        // measured in page pixels.
        const QRectF imageRect = widenScanRegion(fit.canvasToImage(canvasRect), size);
        if (progress)
            progress->setStatus(pageText + u" · preparing the image"_s);

        // A text layer, where one can be read, beats any picture of it.
        std::optional<QList<DetectedFeature>> features;
        std::optional<QString> pageUnit;
        if (pdf) {
            QCoro::Task<PdfRegionExtractor::Reading> readingText
                = readTextLayer(drawing.filePath, page, imageRect);
            PdfRegionExtractor::Reading text = co_await std::move(readingText);
            if (!self || cancel->isCancelled())
                co_return 0;
            features = std::move(text.features);
            pageUnit = std::move(text.unit);
            // An empty text-layer result counts as no result, so the detector still runs on the
            // picture.
            if (features && features->isEmpty())
                features.reset();
        }
        if (!features) {
            QCoro::Task<QList<DetectedFeature>> detecting = m_service.detectFeaturesInRegion(
                m_host.quarterTurns(), image, size, imageRect, cancel);
            features = co_await std::move(detecting);
            // A region seldom holds the notes that give the unit; a text layer may.
            if (pdf)
                DrawingUnits::label(*features, pageUnit);
        }
        if (!self || cancel->isCancelled())
            co_return 0;
        closeProgress();

        if (features->isEmpty()) {
            // A reading cut short by its budget says so: a larger region would not help.
            AppToast::info(m_screen, u"No Features Detected"_s,
                cancel->notes().isEmpty() ? u"Try selecting a larger region or adjust zoom"_s
                                          : cancel->notes().join(u'\n'));
            afterScan();
            co_return 0;
        }

        // The review shows where each feature sits on the page it was read from.
        QFuture<QImage> decoding = QtConcurrent::run([image] { return QImage::fromData(image); });
        const QImage pageImage = co_await decoding;
        if (!self)
            co_return 0;
        const QPointer<AiResultDialog> review = new AiResultDialog(*features, m_screen);
        review->setNotes(cancel->notes());
        review->setPage(pageImage);
        review->open();
        const int outcome = co_await qCoro(review.data(), &QDialog::finished);
        const QList<DetectedFeature> accepted
            = review ? review->acceptedFeatures() : QList<DetectedFeature>();
        if (review)
            review->deleteLater();
        if (!self || outcome != QDialog::Accepted || accepted.isEmpty())
            co_return 0;

        QList<Placed> pairs;
        {
            // The balloons of one scan and their records are one step of the history.
            const BalloonsNotifier::StepScope step(m_host.balloons());
            for (const DetectedFeature &feature : accepted) {
                // placeFeature returns nothing for a duplicate, so pairs can be shorter than
                // accepted, and the count in the toast below can be 0.
                if (std::optional<Balloon> balloon = placeFeature(feature, fit))
                    pairs.append(Placed {*balloon, feature});
            }
            // Records are filled only after every balloon has been placed, inside the same history
            // step.
            for (const Placed &pair : std::as_const(pairs))
                fillInspection(pair.balloon, pair.feature);
        }

        if (!pairs.isEmpty()) {
            const QList<Balloon> list = m_host.balloons().state();
            qsizetype lastIndex = -1;
            // Selects whichever new balloon comes last in the notifier's list, not necessarily the
            // last one placed.
            for (qsizetype i = 0; i < list.size(); ++i) {
                for (const Placed &pair : std::as_const(pairs)) {
                    if (list[i].id == pair.balloon.id)
                        lastIndex = i;
                }
            }
            if (lastIndex >= 0)
                m_host.selectBalloon(list[lastIndex]);
            // Not awaited: the symbol pass runs on while this scan returns its count.
            detectGdtInBackground(pairs, image, imageRect);
        }
        AppToast::golden(m_screen, u"AI Dimensions Placed"_s,
            QString::number(pairs.size()) + u" balloons generated with limits and callouts"_s);
        afterScan();
        co_return int(pairs.size());
    } catch (const RecognitionCancelled &) {
        co_return 0;
    } catch (const std::exception &e) {
        if (!self)
            co_return 0;
        closeProgress();
        AppToast::error(m_screen, u"AI Region Scan Failed"_s, QString::fromUtf8(e.what()));
        afterScan();
        co_return 0;
    }
}

std::optional<Balloon> ViewerRecognition::placeFeature(const DetectedFeature &f, const PageFit &fit)
{
    const QRectF box = f.imageBox();
    const QPointF a = fit.imageToCanvas(box.topLeft());
    const QPointF b = fit.imageToCanvas(box.bottomRight());
    // min and abs give a positive size whichever way round the box's corners map.
    const double left = std::min(a.x(), b.x());
    const double top = std::min(a.y(), b.y());
    const double width = std::abs(b.x() - a.x());
    const double height = std::abs(b.y() - a.y());

    const double margin = isGdtFeature(f) ? kGdtLeftMargin : kLeftMargin;
    // The balloon is anchored up and to the left of the feature so it does not cover the text,
    // with more room on the left for GD&T frames.
    const double x = unit(left - margin);
    const double y = unit(top - kTopMargin);

    BalloonsNotifier &balloons = m_host.balloons();
    const int page = m_host.currentPage();
    const QString nominal = f.nominalValue.value_or(QString());
    // Scanning a region twice must not stack a second balloon on the first. Only balloons of
    // the page on view count: another sheet may well carry the same value at the same place.
    for (const Balloon &existing : balloons.state()) {
        if (existing.pageIndex != page)
            continue;
        const QString existingNominal = existing.inspectionData
            ? existing.inspectionData->nominalValue.value_or(QString())
            : QString();
        // For example, a balloon already at (0.300, 0.400) with nominal "12.5" blocks a new one at
        // (0.315, 0.410) with the same nominal. Two empty nominals count as equal.
        if (std::abs(existing.normalizedX - x) <= kDuplicateDistance
            && std::abs(existing.normalizedY - y) <= kDuplicateDistance
            && existingNominal == nominal)
            return std::nullopt;
    }

    BalloonsNotifier::Placement placement;
    placement.color = m_host.placementColor();
    placement.x = x;
    placement.y = y;
    placement.pageIndex = page;
    placement.shape = BalloonShape::circle;
    // The margin is added back so the box spans from the shifted anchor across the whole feature.
    placement.rectWidth = width + margin + kExtraWidth;
    placement.rectHeight = height + kExtraHeight;
    placement.leaderDx = kLeaderDx;
    placement.leaderDy = kLeaderDy;
    return balloons.addBalloon(placement);
}

void ViewerRecognition::fillInspection(const Balloon &balloon, const DetectedFeature &f)
{
    // A balloon without a record is left as it is.
    if (!balloon.inspectionData)
        return;
    InspectionData data = *balloon.inspectionData;
    // Only the values the feature supplies replace the record's. Values it lacks keep what the
    // record had.
    if (f.tolerancePlus)
        data.tolerancePlus = f.tolerancePlus;
    if (f.toleranceMinus)
        data.toleranceMinus = f.toleranceMinus;
    if (f.nominalValue)
        data.nominalValue = f.nominalValue;
    if (f.upperLimit)
        data.upperLimit = f.upperLimit;
    if (f.lowerLimit)
        data.lowerLimit = f.lowerLimit;
    if (f.featureDescription)
        data.featureDescription = f.featureDescription;
    if (f.measurementMethod)
        data.measurementMethod = f.measurementMethod;
    if (f.unit)
        data.uom = f.unit;
    // Criticality is always overwritten, falling back to minor when the name is not recognised.
    data.criticality = criticalityOf(f.criticality);
    if (std::optional<QString> datum
        = GdtDetector::instance().detectDatum(f.featureDescription.value_or(QString())))
        data.datumReference = std::move(datum);
    m_host.balloons().updateInspection(data);
}

QCoro::Task<> ViewerRecognition::detectGdtInBackground(
    QList<Placed> pairs, QByteArray pageImage, QRectF imageRect)
{
    QPointer<ViewerRecognition> self(this);
    int updated = 0;
    // Shared by every instance. Each run gets its own key, so one run's symbols join one history
    // step and never merge with another run's.
    static quint64 scans = 0;
    const QString runKey = u"gdt-scan:"_s + QString::number(++scans);
    try {
        QCoro::Task<AiBalloonService::Crop> cutting
            = m_service.prepareCropImage(std::move(pageImage), imageRect);
        // The crop is made once and reused for every feature's question.
        const AiBalloonService::Crop crop = co_await std::move(cutting);
        for (const Placed &pair : std::as_const(pairs)) {
            if (!self)
                co_return;
            // Only features that look like tolerances or frames are sent to the service.
            if (!isGdtCandidate(pair.feature))
                continue;
            std::optional<QString> name;
            bool failed = false;
            try {
                QCoro::Task<std::optional<QString>> asking
                    = m_service.identifyGdtForFeature(crop.bytes, pair.feature, crop.actualRect);
                name = co_await std::move(asking);
            } catch (const std::exception &e) {
                qCInfo(lcRecognition) << "symbol identification failed, retrying:" << e.what();
                failed = true;
            }
            // A failed question is retried once after m_retryDelay. A second failure leaves this
            // feature without a symbol and moves on to the next.
            if (failed) {
                co_await QCoro::sleepFor(m_retryDelay);
                if (!self)
                    co_return;
                try {
                    QCoro::Task<std::optional<QString>> askingAgain
                        = m_service.identifyGdtForFeature(
                            crop.bytes, pair.feature, crop.actualRect);
                    name = co_await std::move(askingAgain);
                } catch (const std::exception &e) {
                    qCInfo(lcRecognition) << "symbol identification failed again:" << e.what();
                    name.reset();
                }
            }
            if (!self || !m_screen)
                co_return;
            // Both no answer and the answer "none", in any letter case, mean no symbol.
            if (!name || name->compare(u"none"_s, Qt::CaseInsensitive) == 0)
                continue;
            const std::optional<GdtSymbol> symbol = GdtDetector::instance().detectByName(*name);
            if (!symbol)
                continue;
            // The record as it is now: the scan filled it, and the user may have edited it since.
            for (const Balloon &current : m_host.balloons().state()) {
                if (current.id != pair.balloon.id || !current.inspectionData)
                    continue;
                InspectionData data = *current.inspectionData;
                // Only the symbol type changes; the rest of the user's current record stays.
                data.gdtType = symbol;
                // The symbols found for one scan are one step, unless the inspector acted
                // in between.
                m_host.balloons().updateInspection(data, runKey);
                ++updated;
                break;
            }
        }
        if (!self || !m_screen)
            co_return;
        if (updated > 0) {
            AppToast::golden(m_screen, u"GD&T Symbols Identified"_s,
                u"Feature tolerances and datum references updated"_s);
        }
    } catch (const std::exception &e) {
        qCInfo(lcRecognition) << "background GD&T identification ended:" << e.what();
    }
    // Reports the number of updated records even when the pass ended in an error.
    if (self)
        Q_EMIT backgroundIdentificationFinished(updated);
}

QCoro::Task<> ViewerRecognition::onAiRectSelected(
    QRectF canvasRect, std::optional<QString> balloonId)
{
    QPointer<ViewerRecognition> self(this);
    // The reference capture is valid because self lives in the coroutine's frame for as long as
    // this lambda can run.
    const auto finished = [&self] {
        if (self)
            Q_EMIT self->rectReadingFinished();
    };
    AppToast::golden(
        m_screen, u"Extracting CAD callout & limits"_s, {}, kExtractingToastMs, u"radar"_s);
    const Drawing drawing = m_host.drawing();
    if (drawing.filePath.isEmpty()) {
        finished();
        co_return;
    }
    try {
        const int page = m_host.currentPage();
        QCoro::Task<FileRead> reading = readFile(drawing.filePath);
        const FileRead file = co_await std::move(reading);
        if (!self)
            co_return;
        if (!file.exists)
            throw Error(u"Drawing file not found: "_s + drawing.name);
        QByteArray image = file.bytes;
        // A file is treated as a PDF if its extension says so or if it has at least 10 bytes and
        // begins with those two characters, so a PDF with a different extension is still rendered.
        const bool pdf = drawing.filePath.endsWith(u".pdf"_s, Qt::CaseInsensitive)
            || (file.bytes.size() >= 10 && file.bytes.startsWith("%P"));
        if (pdf) {
            QCoro::Task<QImage> rendering
                = ImageThreadUtil::renderPdfPageInWorker(file.bytes, page);
            const QImage rendered = co_await std::move(rendering);
            if (!self)
                co_return;
            // If rendering fails, the raw file bytes are used as the image.
            if (!rendered.isNull()) {
                QFuture<QByteArray> encoding = QtConcurrent::run(
                    [rendered] { return ImageThreadUtil::encodePng(rendered); });
                image = co_await encoding;
                if (!self)
                    co_return;
            }
        }
        QCoro::Task<QSizeF> measuring = measure(image);
        const QSizeF size = co_await std::move(measuring);
        if (!self)
            co_return;
        const QRectF imageRect = PageFit {size}.canvasToImage(canvasRect);
        QCoro::Task<std::optional<DetectedFeature>> asking
            = m_service.detectFeatureInRect(image, imageRect);
        const std::optional<DetectedFeature> feature = co_await std::move(asking);
        // No feature means no balloon change and no toast, only the finished signal.
        if (!self || !m_screen || !feature) {
            finished();
            co_return;
        }

        BalloonsNotifier &balloons = m_host.balloons();
        // Reloads the balloons before reading them, so the target is chosen from their current
        // state.
        balloons.load();
        const QList<Balloon> list = balloons.state();
        if (list.isEmpty()) {
            finished();
            co_return;
        }
        // With no id, or an id that is not found, the most recent balloon is filled.
        Balloon target = list.last();
        if (balloonId) {
            const auto found = std::find_if(
                list.cbegin(), list.cend(), [&](const Balloon &b) { return b.id == *balloonId; });
            if (found != list.cend())
                target = *found;
        }

        InspectionData data;
        // An existing record keeps its id; otherwise a new one is derived from the balloon's id.
        data.id = target.inspectionData ? target.inspectionData->id : target.id + u"_insp"_s;
        data.balloonId = target.id;
        // Unlike fillInspection, every field is replaced, including with empty values, and the
        // status is reset to pending.
        data.tolerancePlus = feature->tolerancePlus;
        data.toleranceMinus = feature->toleranceMinus;
        data.nominalValue = feature->nominalValue;
        data.upperLimit = feature->upperLimit;
        data.lowerLimit = feature->lowerLimit;
        data.featureDescription = feature->featureDescription;
        data.measurementMethod = feature->measurementMethod;
        data.uom = feature->unit;
        data.criticality = criticalityOf(feature->criticality);
        data.status = InspectionStatus::pending;
        balloons.updateInspection(data);

        m_host.setTool(ToolMode::select);
        // Selects the fresh copy from the notifier's state, which carries the updated record, not
        // the stale target.
        for (const Balloon &b : balloons.state()) {
            if (b.id == target.id) {
                m_host.selectBalloon(b);
                break;
            }
        }
        // The caption falls back from the nominal to the description to the word "Feature",
        // skipping values that are present but empty.
        const QString captured = feature->nominalValue && !feature->nominalValue->isEmpty()
            ? *feature->nominalValue
            : feature->featureDescription && !feature->featureDescription->isEmpty()
            ? *feature->featureDescription
            : u"Feature"_s;
        AppToast::golden(m_screen,
            u"Balloon #"_s + QString::number(target.number) + u" Captured: "_s + captured,
            u"Inspection limits & tool auto-populated"_s, std::nullopt, u"check_circle"_s);
    } catch (const std::exception &e) {
        // A missing file is raised as an Error in the try block above. Any exception caught here
        // is shown as a notice, unless this object is gone.
        if (!self)
            co_return;
        AppToast::error(m_screen, u"Dimension Capture Notice"_s, QString::fromUtf8(e.what()));
    }
    finished();
}

QCoro::Task<> ViewerRecognition::runFullPageScanWithStartNumber()
{
    QPointer<ViewerRecognition> self(this);
    const QPointer<FullPageScanDialog> dialog = new FullPageScanDialog(m_screen);
    dialog->open();
    const int outcome = co_await qCoro(dialog.data(), &QDialog::finished);
    // If the dialog is gone, numbering starts at 1.
    const int start = dialog ? dialog->startNumber() : 1;
    if (dialog)
        dialog->deleteLater();
    if (!self || outcome != QDialog::Accepted)
        co_return;
    m_host.balloons().setNextNumberOverride(start);
    // The unit rect maps, through canvasToImage, to the whole page, so the region scan covers
    // every feature on it.
    co_await runAiRegionScan(QRectF(0, 0, 1, 1));
}

} // namespace markora
