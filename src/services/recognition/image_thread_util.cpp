/*
 * Image work for recognition that runs off the interface thread: decoding, cropping, grey
 * conversion with contrast, cubic resizing and PNG encoding. Each Now function does the work
 * synchronously, and its coroutine twin runs it through QtConcurrent::run and awaits the resulting
 * future. Decoded images are narrowed to Grayscale8 or RGB888, the two layouts greyWithContrast
 * and resizeCubic read directly. Crops take a box in fractions of the image and return the box
 * actually cut, in the same fractions.
 */
#include "services/recognition/image_thread_util.h"

#include "common/error.h"
#include "common/logging.h"
#include "services/drawings/page_renderer.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#endif
#include <stb_image_resize.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cmath>

namespace markora {

// Every awaited call is built in a statement of its own before the co_await: GCC 12 destroys
// temporaries of an awaited full-expression (argument copies, parameter records) twice.

namespace {

// Crop margins are 2% of each image side, held within 20 and 50 px.
constexpr int kMinMargin = 20;
constexpr int kMaxMargin = 50;
constexpr double kMarginFraction = 0.02;
constexpr int kMinCropPixels = 10;
// Crops narrower than 500 px are enlarged to 600 px wide; heights after scaling stay within 100
// and 3000 px.
constexpr int kEnlargeBelowWidth = 500;
constexpr int kEnlargedWidth = 600;
constexpr int kMinScaledHeight = 100;
constexpr int kMaxScaledHeight = 3000;
constexpr double kResizeThreshold = 1.05;
constexpr double kContrast = 1.4;
// Symbol cells are zoomed by a whole factor toward 300 px wide, at most twelvefold.
constexpr int kMinCellPixels = 8;
constexpr int kCellTargetWidth = 300;
constexpr int kMaxCellZoom = 12;
// Used only when neither the header nor a full decode yields a size.
constexpr QSizeF kFallbackSize {1200.0, 900.0};

template<typename T> T clampTo(T value, T low, T high)
{
    // Unlike std::clamp, a range whose ends cross resolves to the upper end, as the margin
    // arithmetic expects for degenerate images.
    return std::min(std::max(value, low), high);
}

// Drawings with transparency are read as on paper: transparent parts become white, not black.
QImage decodeOpaque(const QByteArray &bytes)
{
    // Failed decoding gives a null image, passed straight back to the caller to test.
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return image;
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        return flat;
    }
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_RGB888)
        return image;
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

// Each pixel's brightness is stretched about mid-grey by kContrast: 127.5 stays, 64 becomes 39,
// brightness 36 or less turns black and 219 or more white.
QImage ImageThreadUtil::greyWithContrast(const QImage &image)
{
    const QImage source
        = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_RGB888
        ? image
        : image.convertToFormat(QImage::Format_RGB888);
    QImage grey(source.size(), QImage::Format_Grayscale8);
    const int width = source.width();
    const bool isGrey = source.format() == QImage::Format_Grayscale8;
    for (int y = 0; y < source.height(); ++y) {
        const uchar *in = source.constScanLine(y);
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // RGB888 pixels use three bytes each, weighted with the usual 0.299 / 0.587 / 0.114
            // luma weights.
            const double luma = isGrey
                ? double(in[x])
                : 0.299 * in[3 * x] + 0.587 * in[3 * x + 1] + 0.114 * in[3 * x + 2];
            const double c = 0.5 + kContrast * (luma / 255.0 - 0.5);
            out[x] = uchar(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
        }
    }
    return grey;
}

// Equal sizes return the input unchanged; otherwise the result keeps the source's one- or
// three-channel layout.
QImage ImageThreadUtil::resizeCubic(const QImage &image, int width, int height)
{
    if (image.size() == QSize(width, height))
        return image;
    const bool isGrey = image.format() == QImage::Format_Grayscale8;
    const QImage source = isGrey || image.format() == QImage::Format_RGB888
        ? image
        : image.convertToFormat(QImage::Format_RGB888);
    QImage out(width, height, source.format());
    const int channels = isGrey ? 1 : 3;
    // Catmull-Rom filtering with clamped edges in a linear colour space; each row's byte stride is
    // passed because QImage rows are padded.
    stbir_resize(source.constBits(), source.width(), source.height(), int(source.bytesPerLine()),
        out.bits(), width, height, int(out.bytesPerLine()), STBIR_TYPE_UINT8, channels,
        STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM,
        STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

QByteArray ImageThreadUtil::encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::optional<CropWorkerResult> ImageThreadUtil::cropAndPreprocessNow(
    const CropWorkerParams &params)
{
    const QImage image = decodeOpaque(params.imageBytes);
    // An undecodable image passes through whole: the same bytes and box, with a pixel size of 1 ×
    // 1.
    if (image.isNull())
        return CropWorkerResult {
            params.imageBytes, params.left, params.top, params.width, params.height, 1, 1};

    const int W = image.width();
    const int H = image.height();
    // A 1500 px side gives a 30 px margin, 500 px gives 10, raised to 20, and 5000 px gives 100,
    // cut to 50.
    const int mx = clampTo(int(kMarginFraction * W), kMinMargin, kMaxMargin);
    const int my = clampTo(int(kMarginFraction * H), kMinMargin, kMaxMargin);
    const int x = int(params.left * W);
    const int y = int(params.top * H);
    const int w = int(params.width * W);
    const int h = int(params.height * H);
    const int x0 = clampTo(x - mx, 0, W - 1);
    const int y0 = clampTo(y - my, 0, H - 1);
    const int x1 = clampTo(x + w + mx, 0, W);
    const int y1 = clampTo(y + h + my, 0, H);
    // A box starting within the last 10 px of either side leaves too little to crop.
    if (W - x0 < kMinCropPixels || H - y0 < kMinCropPixels)
        return std::nullopt;
    // The crop is at least 10 px each way, unless the edge is nearer, and never runs past the
    // image.
    const int cw = clampTo(x1 - x0, kMinCropPixels, W - x0);
    const int ch = clampTo(y1 - y0, kMinCropPixels, H - y0);
    QImage crop = image.copy(x0, y0, cw, ch);

    // Crops 500 px or wider keep scale 1 and are not resized; narrower ones always exceed the
    // threshold. A 200 × 80 crop scales by 3 to 600 × 240, while 300 × 20 scales to 600 × 40 and
    // then has its height raised to 100.
    const int targetWidth = cw >= kEnlargeBelowWidth ? cw : kEnlargedWidth;
    const double scale = double(targetWidth) / cw;
    const int targetHeight
        = clampTo(int(std::round(ch * scale)), kMinScaledHeight, kMaxScaledHeight);
    if (scale > kResizeThreshold)
        crop = resizeCubic(crop, targetWidth, targetHeight);

    const QImage grey = greyWithContrast(crop);
    // The box returned is the crop actually cut, margins included, as fractions of the image, with
    // the final pixel size.
    return CropWorkerResult {encodePng(grey), double(x0) / W, double(y0) / H, double(cw) / W,
        double(ch) / H, grey.width(), grey.height()};
}

QCoro::Task<std::optional<CropWorkerResult>> ImageThreadUtil::cropAndPreprocess(
    CropWorkerParams params)
{
    QFuture<std::optional<CropWorkerResult>> work
        = QtConcurrent::run([params = std::move(params)] { return cropAndPreprocessNow(params); });
    co_return co_await work;
}

QByteArray ImageThreadUtil::rotateImageNow(const RotateWorkerParams &params)
{
    // Any multiple of 360, negative included, returns the bytes unchanged without decoding or
    // re-encoding.
    if (params.angle % 360 == 0)
        return params.imageBytes;
    const QImage image = QImage::fromData(params.imageBytes);
    if (image.isNull())
        return params.imageBytes;
    // Angles are degrees; the result is always PNG, whatever the input format.
    return encodePng(image.transformed(QTransform().rotate(params.angle)));
}

QCoro::Task<QByteArray> ImageThreadUtil::rotateImage(int angle, QByteArray imageBytes)
{
    // The same shortcut as rotateImageNow, taken here so no worker is started.
    if (angle % 360 == 0)
        co_return imageBytes;
    QFuture<QByteArray> work
        = QtConcurrent::run([params = RotateWorkerParams {std::move(imageBytes), angle}] {
              return rotateImageNow(params);
          });
    co_return co_await work;
}

std::optional<QSizeF> ImageThreadUtil::headerImageSize(const QByteArray &imageBytes)
{
    // QBuffer needs a non-const array; QImageReader reads only as far as the header needs to
    // report the size.
    QByteArray copy = imageBytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return QSizeF(size);
}

QCoro::Task<QSizeF> ImageThreadUtil::getImageSize(QByteArray imageBytes)
{
    if (const std::optional<QSizeF> size = headerImageSize(imageBytes))
        co_return *size;
    qCDebug(lcRecognition) << "image header gave no size; decoding the whole image";
    // A full decode runs in a worker because it may be slow on large images.
    QFuture<QSize> work = QtConcurrent::run(
        [bytes = std::move(imageBytes)] { return QImage::fromData(bytes).size(); });
    const QSize decoded = co_await work;
    if (decoded.isValid() && !decoded.isEmpty())
        co_return QSizeF(decoded);
    co_return kFallbackSize;
}

QByteArray ImageThreadUtil::extractSymbolCellCropNow(const SymbolCropParams &params)
{
    const QImage image = decodeOpaque(params.imageBytes);
    // Bytes that do not decode, or a region without extent, are returned unchanged.
    if (image.isNull() || params.width <= 0.0 || params.height <= 0.0)
        return params.imageBytes;
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const double rl = params.left;
    const double rt = params.top;
    const double rw = params.width;
    const double rh = params.height;

    // The feature's position is converted from the region's coordinates into fractions of the
    // image; cx, cy is taken as its centre and r, b as its right and bottom edges. Without them,
    // the half-width is taken as 0.12 and the half-height as 0.025.
    const double cx = unit((params.featureX - rl) / rw);
    const double cy = unit((params.featureY - rt) / rh);
    const double r = params.featureRight ? unit((*params.featureRight - rl) / rw)
                                         : unit((params.featureX - rl) / rw + 0.12);
    const double b = params.featureBottom ? unit((*params.featureBottom - rt) / rh)
                                          : unit((params.featureY - rt) / rh + 0.025);
    // Mirroring the right and bottom edges about the centre gives the left and top edges.
    const double l = unit(2 * cx - r);
    const double t = unit(2 * cy - b);
    // The cell is a square twice the text height, ending just inside the feature's left edge and
    // reaching half a text height above and below it. With centre (0.5, 0.5) and no edges, this
    // gives th = 0.05, cell width 0.1, and cell from 0.28 to 0.395 across and 0.45 to 0.55 down.
    const double th = std::clamp(b - t, 0.01, 0.5);
    const double cellWidth = std::clamp(2 * th, 0.02, 0.25);
    const double cellLeft = unit(l - cellWidth);
    const double cellRight = unit(l + 0.15 * cellWidth);
    const double cellTop = unit(t - th / 2);
    const double cellBottom = unit(b + th / 2);

    const int W = image.width();
    const int H = image.height();
    const int px = clampTo(int(cellLeft * W), 0, W - 1);
    const int py = clampTo(int(cellTop * H), 0, H - 1);
    // A cell starting within the last 8 px of either side falls back to the whole image.
    if (W - px < kMinCellPixels || H - py < kMinCellPixels)
        return params.imageBytes;
    const int pw = clampTo(int((cellRight - cellLeft) * W), kMinCellPixels, W - px);
    const int ph = clampTo(int((cellBottom - cellTop) * H), kMinCellPixels, H - py);
    QImage cell = image.copy(px, py, pw, ph);

    // On a 1000 × 800 image the example cell is about 115 × 80 px, so k = ceil(300 / 115) = 3; an
    // 8 px cell gets k = 38, cut to 12, and cells 300 px or wider stay as they are.
    const int k = clampTo(int(std::ceil(double(kCellTargetWidth) / pw)), 1, kMaxCellZoom);
    if (k > 1)
        cell = resizeCubic(cell, k * pw, k * ph);
    return encodePng(greyWithContrast(cell));
}

QCoro::Task<QByteArray> ImageThreadUtil::extractSymbolCellCrop(SymbolCropParams params)
{
    QFuture<QByteArray> work = QtConcurrent::run(
        [params = std::move(params)] { return extractSymbolCellCropNow(params); });
    co_return co_await work;
}

// Only Error is caught; it turns into a null image, which callers test for.
QImage ImageThreadUtil::renderPdfPage(const QByteArray &pdfBytes, int pageIndex, int dpi)
{
    try {
        return PageRenderer::instance().render(pdfBytes, pageIndex, dpi);
    } catch (const Error &e) {
        qCDebug(lcRecognition) << "page" << pageIndex << "not rendered:" << e.message();
        return {};
    }
}

QCoro::Task<QImage> ImageThreadUtil::renderPdfPageInWorker(
    QByteArray pdfBytes, int pageIndex, int dpi)
{
    // The bytes are moved into the worker's lambda, so the renderer reads its own copy.
    QFuture<QImage> work = QtConcurrent::run([bytes = std::move(pdfBytes), pageIndex, dpi] {
        return renderPdfPage(bytes, pageIndex, dpi);
    });
    co_return co_await work;
}

} // namespace markora
