#pragma once

#include "main/app_export.h"

#include "models/balloon.h"
#include "models/detected_feature.h"
#include "models/drawing.h"
#include "providers/viewer_state.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace markora {

class AiBalloonService;
class BalloonsNotifier;
class RecognitionCancel;
class ScanProgressDialog;

// The drawing viewer's recognition actions: the region scan (scan tool or full page), the
// rectangle reading of a balloon placed with recognition on, and the background GD&T
// identification that follows a scan. It takes the page image from the drawing's file, asks the
// recognition client, lets the user review the result and writes balloons and inspection
// records through the balloon list.
//
// It belongs to the viewer screen (its parent) and learns everything else through Host. Every
// flow stops quietly once the screen has gone: each await is followed by a check.
class MARKORA_APP_EXPORT ViewerRecognition final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerRecognition)

public:
    struct Host
    {
        std::function<Drawing()> drawing;
        std::function<BalloonsNotifier &()> balloons;
        std::function<int()> currentPage;
        std::function<QRgb()> placementColor;
        std::function<int()> quarterTurns; // the view's clockwise quarter turns, 0..3
        std::function<bool()> continuousScan;
        std::function<void(ToolMode)> setTool;
        std::function<void(const Balloon &)> selectBalloon;
        // The recognition client the flows ask; the application's own when null.
        AiBalloonService *recognition = nullptr;
    };

    // Canvas ↔ page image mapping for a page image of `imageSize` pixels fitted into the
    // 1200 × 900 canvas; positions are fractions of the canvas and of the image.
    struct PageFit
    {
        QSizeF imageSize;
        QRectF canvasToImage(const QRectF &canvasRect) const;
        QPointF imageToCanvas(QPointF imagePoint) const;
    };

    // Smallest scan region: 200 image pixels wide (at most half the image), 60 high (at most
    // 0.3 of it), widened about its centre and clamped to the image.
    static QRectF widenScanRegion(const QRectF &imageRect, QSizeF imageSize);

    ViewerRecognition(QWidget *screen, Host host);
    ~ViewerRecognition() override;

    // Started by the scan tool's rectangle and by the full-page scan. Canvas fractions.
    QCoro::Task<> runAiRegionScan(QRectF canvasRect);
    // Asks for the start number, then scans the whole page.
    QCoro::Task<> runFullPageScanWithStartNumber();
    // Fills the record of the rectangle balloon just placed from what the rectangle shows.
    // `balloonId` names that balloon when the caller knows it; else the list's last balloon.
    QCoro::Task<> onAiRectSelected(QRectF canvasRect, std::optional<QString> balloonId = {});

    struct Placed
    {
        Balloon balloon;
        DetectedFeature feature;
    };
    // Runs detached from the scan; writes only the records of the balloons it was given.
    QCoro::Task<> detectGdtInBackground(
        QList<Placed> pairs, QByteArray pageImage, QRectF imageRect);

    // The wait before the one retry of a failed identification (3 s; tests shorten it).
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
    // True while a region scan is between its progress dialog and its last placement.
    bool isScanning() const { return m_scanning; }

Q_SIGNALS:
    // Each flow's end, whichever way it ended (tests and the screenshot tool wait for these).
    void regionScanFinished(int placed);
    void rectReadingFinished();
    void backgroundIdentificationFinished(int updated);
    // The progress dialog of a region scan is up (tests press its Cancel).
    void scanProgressShown(ScanProgressDialog *dialog);

private:
    QCoro::Task<int> regionScan(QRectF canvasRect);
    std::optional<Balloon> placeFeature(const DetectedFeature &feature, const PageFit &fit);
    void fillInspection(const Balloon &balloon, const DetectedFeature &feature);
    void afterScan();

    QPointer<QWidget> m_screen;
    Host m_host;
    AiBalloonService &m_service;
    std::chrono::milliseconds m_retryDelay {3000};
    bool m_scanning = false;
};

} // namespace markora
