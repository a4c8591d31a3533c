/*
 * Checks how DrawingCanvas loads and paints missing files, PDF pages and images. Each case builds
 * a canvas from a Drawing made by drawingOf, a page index, a relink callback and a loading
 * callback that appends to m_loading, so the exact sequence of loading reports can be compared.
 * Canvases that must paint are put into a 1200×900 window by host, and cleanup deletes that window
 * with the canvas inside. Cases that need the shared drawing fixtures skip when those files are
 * absent.
 */
#include "widgets/canvas/drawing_canvas.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// MARKORA_SHARED_DIR comes from the build as a string literal that the fixture path is appended
// to.
const QString drawingsDir = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings");

// The real drawings sit beside the checkout; without them those cases cannot run.
#define REQUIRE_SHARED_DRAWINGS(path)                                                              \
    do {                                                                                           \
        if (!QFile::exists(path))                                                                  \
            QSKIP("the shared drawing fixtures are not beside this checkout");                     \
    } while (false)

// Fills only the fields the canvas needs here; the ids are fixed because each case uses a single
// canvas.
Drawing drawingOf(const QString &path, DrawingType type)
{
    return Drawing {
        .id = u"d1"_s, .projectId = u"p1"_s, .name = u"part"_s, .filePath = path, .type = type};
}

} // namespace

class TestDrawingCanvas final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void missingFileOffersLocateFile();
    void pdfPageRendersInTheBackground();
    void pdfLoadEndsOnEveryFailure_data();
    void pdfLoadEndsOnEveryFailure();
    void changingThePageReloads();
    void portraitImageLeavesEmptyBands();
    void undecodableImageShowsAGreyBox();

private:
    QWidget *host(DrawingCanvas *canvas);

    // Each value the loading callback reported, in order; cleared by init for each case.
    QList<bool> m_loading;
    // Counts calls of the relink callback.
    int m_relinks = 0;
    QTemporaryDir m_dir;
    // The window from host, owned here and deleted by cleanup together with the canvas it parents.
    QWidget *m_window = nullptr;
};

void TestDrawingCanvas::init()
{
    m_loading.clear();
    m_relinks = 0;
}

void TestDrawingCanvas::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

// Parents the canvas to a new 1200×900 window filled by the canvas and shows it, so the canvas
// gets a real size to lay out and paint at.
QWidget *TestDrawingCanvas::host(DrawingCanvas *canvas)
{
    m_window = new QWidget;
    m_window->resize(1200, 900);
    canvas->setParent(m_window);
    canvas->setGeometry(0, 0, 1200, 900);
    m_window->show();
    return m_window;
}

void TestDrawingCanvas::missingFileOffersLocateFile()
{
    auto *canvas = new DrawingCanvas(
        drawingOf(m_dir.filePath(u"moved.pdf"_s), DrawingType::pdf), 0, [this] { ++m_relinks; },
        [this](bool loading) { m_loading.append(loading); });
    host(canvas);
    // A missing file ends loading without waiting: true, then false.
    QCOMPARE(m_loading, (QList<bool> {true, false}));
    QCOMPARE(canvas->errorText(), DrawingCanvas::missingMarker());
    QVERIFY(!canvas->isReady());

    // A click away from the locate-file button must not call the relink callback.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(m_relinks, 0);
    const QPoint button = DrawingCanvas::locateFileButtonRect().center().toPoint();
    // A click on the button's centre calls the relink callback exactly once.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, button);
    QCOMPARE(m_relinks, 1);
}

void TestDrawingCanvas::pdfPageRendersInTheBackground()
{
    // Skips when the shared fixture is absent.
    REQUIRE_SHARED_DRAWINGS(drawingsDir + u"/edocr2/aufspannung.pdf"_s);
    auto *canvas
        = new DrawingCanvas(drawingOf(drawingsDir + u"/edocr2/aufspannung.pdf"_s, DrawingType::pdf),
            0, {}, [this](bool loading) { m_loading.append(loading); });
    // The page is not there yet: the interface did not wait for it.
    QCOMPARE(m_loading, QList<bool> {true});
    QVERIFY(!canvas->isReady());
    // Waits up to 20 seconds while events are processed, so the finished page can be delivered.
    QTRY_VERIFY_WITH_TIMEOUT(canvas->isReady(), 20000);
    QCOMPARE(m_loading, (QList<bool> {true, false}));
    QVERIFY(canvas->errorText().isEmpty());
    // A4 at 150 dpi.
    const QSize size = canvas->pageImage().size();
    // A4 is 210×297 mm, which at 150 dpi is about 1240×1754 pixels; either orientation passes,
    // with 2 pixels of rounding allowed.
    QVERIFY2(qAbs(qMax(size.width(), size.height()) - 1754) <= 2
            && qAbs(qMin(size.width(), size.height()) - 1240) <= 2,
        qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    delete canvas;
}

void TestDrawingCanvas::pdfLoadEndsOnEveryFailure_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("error");
    // Page index 5 lies past the end of the document.
    QTest::newRow("page beyond the document")
        << drawingsDir + u"/edocr2/aufspannung.pdf"_s << 5 << u"Failed to render PDF page"_s;
    QTest::newRow("not a PDF") << u"not-a-pdf"_s << 0
                               << u"The file is not a readable PDF document"_s;
}

void TestDrawingCanvas::pdfLoadEndsOnEveryFailure()
{
    QFETCH(QString, file);
    QFETCH(int, page);
    QFETCH(QString, error);
    QString path = file;
    // The broken-PDF row writes its own file, so only the other row needs the shared fixture.
    if (file != u"not-a-pdf"_s)
        REQUIRE_SHARED_DRAWINGS(file);
    if (file == u"not-a-pdf"_s) {
        path = m_dir.filePath(u"broken.pdf"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Starts with a PDF header but has no valid body, so it fails as unreadable rather than as
        // missing.
        f.write("%PDF-1.4 this is not really a PDF");
    }
    DrawingCanvas canvas(drawingOf(path, DrawingType::pdf), page, {},
        [this](bool loading) { m_loading.append(loading); });
    // The error arrives asynchronously, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(!canvas.errorText().isEmpty(), 20000);
    QCOMPARE(canvas.errorText(), error);
    // A failed load still reports its end, so a loading indicator does not stay on.
    QCOMPARE(m_loading, (QList<bool> {true, false}));
    QVERIFY(!canvas.isReady());
}

void TestDrawingCanvas::changingThePageReloads()
{
    REQUIRE_SHARED_DRAWINGS(drawingsDir + u"/nist/nist_ftc_06_asme1_rd.pdf"_s);
    DrawingCanvas canvas(
        drawingOf(drawingsDir + u"/nist/nist_ftc_06_asme1_rd.pdf"_s, DrawingType::pdf), 0, {},
        [this](bool loading) { m_loading.append(loading); });
    // A second page asked for before the first has arrived: only the second is shown.
    canvas.setPage(1);
    QVERIFY(!canvas.isReady());
    QTRY_VERIFY_WITH_TIMEOUT(canvas.isReady(), 20000);
    // Two starts and one end: the superseded load reports no end of its own.
    QCOMPARE(m_loading, (QList<bool> {true, true, false}));
    QCOMPARE(canvas.page(), 1);
    // Asking again for the page already shown starts no new load, so no fourth report appears.
    canvas.setPage(1);
    QCOMPARE(m_loading.size(), 3);
}

void TestDrawingCanvas::portraitImageLeavesEmptyBands()
{
    // A portrait page, 400 x 600 pixels: fitted 600 x 900, centred, bands of 300 each side.
    QImage page(400, 600, QImage::Format_RGB32);
    // One solid colour, so any pixel inside the page must read back the same.
    page.fill(QColor(0x20, 0x40, 0x80));
    const QString path = m_dir.filePath(u"portrait.png"_s);
    QVERIFY(page.save(path));
    auto *canvas = new DrawingCanvas(drawingOf(path, DrawingType::png), 0, {},
        [this](bool loading) { m_loading.append(loading); });
    // Ready at once; the image is decoded when shown.
    QCOMPARE(m_loading, (QList<bool> {true, false}));
    QVERIFY(canvas->isReady());
    host(canvas);
    // The image is decoded only after the canvas is shown, so the test waits for it.
    QTRY_VERIFY(!canvas->pageImage().isNull());

    // Premultiplied ARGB filled with transparency shows which pixels the canvas leaves unpainted.
    QImage frame(1200, 900, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    canvas->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    // x 150 and x 1050 lie in the bands 0–300 and 900–1200, which stay transparent.
    QCOMPARE(frame.pixel(150, 450), qRgba(0, 0, 0, 0));
    QCOMPARE(frame.pixel(1050, 450), qRgba(0, 0, 0, 0));
    // x 310 and x 890 lie just inside the page, which spans 300–900 across the full height.
    QCOMPARE(frame.pixel(310, 10), qRgb(0x20, 0x40, 0x80));
    QCOMPARE(frame.pixel(890, 890), qRgb(0x20, 0x40, 0x80));
}

void TestDrawingCanvas::undecodableImageShowsAGreyBox()
{
    const QString path = m_dir.filePath(u"garbage.png"_s);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Begins like a PNG but nothing after it can be decoded.
        f.write("\x89PNG but nothing after");
    }
    auto *canvas = new DrawingCanvas(drawingOf(path, DrawingType::png), 0, {},
        [this](bool loading) { m_loading.append(loading); });
    host(canvas);
    // Decoding fails only after the canvas is shown, so the test waits for the flag.
    QTRY_VERIFY(canvas->isUndecodable());
    QCOMPARE(m_loading, (QList<bool> {true, false}));
    QImage frame(1200, 900, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    canvas->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    // Opposite corners of the whole 1200×900 frame take the fill colour, so the box covers the
    // canvas rather than a fitted page area.
    QCOMPARE(frame.pixel(20, 20), DrawingCanvas::undecodableFill);
    QCOMPARE(frame.pixel(1180, 880), DrawingCanvas::undecodableFill);
}

QTEST_MAIN(TestDrawingCanvas)
#include "tst_drawing_canvas.moc"
