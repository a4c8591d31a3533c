#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <QCoroTask>

#include <optional>

namespace markora {

// What the crop worker is given: the page image as encoded bytes and the region to cut, in
// fractions 0..1 of the image.
struct CropWorkerParams
{
    QByteArray imageBytes;
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
};

// What the crop worker hands back: the preprocessed PNG and the rectangle actually cut (the
// region widened by the margins and clipped to the image), in fractions of the image.
struct CropWorkerResult
{
    QByteArray pngBytes;
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
    int scaledWidth = 1;
    int scaledHeight = 1;

    QRectF actualRect() const { return QRectF(left, top, width, height); }
};

struct RotateWorkerParams
{
    QByteArray imageBytes;
    int angle = 0;
};

// The image shows the region (left, top, width, height) of the page; the feature's position
// and edges are page fractions.
struct SymbolCropParams
{
    QByteArray imageBytes;
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
    double featureX = 0.0;
    double featureY = 0.0;
    std::optional<double> featureRight;
    std::optional<double> featureBottom;
};

// The image work of recognition. Decoding, cutting, enlarging, turning and encoding a drawing
// page take long, so each job runs in a background worker on its own copy of the bytes; the
// caller awaits the result. The *Now variants do the same work on the calling thread (the
// workers run them; tests and benchmarks call them directly).
class ImageThreadUtil final
{
public:
    ImageThreadUtil() = delete;

    static constexpr int kPageDpi = 200;

    // Fails (no value) when the region leaves fewer than 10 pixels to the right of or below its
    // corner once the margins are added; undecodable bytes come back unchanged with the
    // requested region and a 1 × 1 size.
    static QCoro::Task<std::optional<CropWorkerResult>> cropAndPreprocess(CropWorkerParams params);
    static std::optional<CropWorkerResult> cropAndPreprocessNow(const CropWorkerParams &params);

    // Clockwise by a multiple of 90 degrees. A whole number of turns returns the very same
    // bytes; undecodable bytes come back unchanged.
    static QCoro::Task<QByteArray> rotateImage(int angle, QByteArray imageBytes);
    static QByteArray rotateImageNow(const RotateWorkerParams &params);

    // Pixel size from the header, else from a full decode in a worker, else 1200 × 900.
    static QCoro::Task<QSizeF> getImageSize(QByteArray imageBytes);
    // The header read alone (no value when the header does not tell).
    static std::optional<QSizeF> headerImageSize(const QByteArray &imageBytes);

    // The cell just left of a callout's text, where a feature control frame keeps its symbol,
    // enlarged to at least 300 pixels wide. Any failure returns the input bytes.
    static QCoro::Task<QByteArray> extractSymbolCellCrop(SymbolCropParams params);
    static QByteArray extractSymbolCellCropNow(const SymbolCropParams &params);

    // Renders one page (0-based) of a PDF at `dpi` with antialiased strokes and text; a null
    // image when the document or the page cannot be read.
    static QImage renderPdfPage(const QByteArray &pdfBytes, int pageIndex, int dpi = kPageDpi);
    static QCoro::Task<QImage> renderPdfPageInWorker(
        QByteArray pdfBytes, int pageIndex, int dpi = kPageDpi);

    // The steps shared by the crop and the symbol workers, exposed for the tests: grey with the
    // luma weights, then contrast 1.4 about mid-grey.
    static QImage greyWithContrast(const QImage &image);
    // Catmull-Rom cubic resize of any image (grey or colour).
    static QImage resizeCubic(const QImage &image, int width, int height);
    static QByteArray encodePng(const QImage &image);
};

} // namespace markora
