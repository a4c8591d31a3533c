// The one page renderer: pages come out at the resolution asked for with the same hints for
// every caller, documents are kept for the next caller without ever being shared by two
// threads, the cache stays within its bounds, and bad input fails with a clear error.
#include "common/page_raster_budget.h"
#include "services/drawings/page_renderer.h"
#include "tests/fixtures/pdf_fixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <numeric>
#include <vector>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// The fixture's pages are A3 landscape: 1191 × 842 points.
constexpr QSizeF kA3 {1191, 842};

// Scans the image row by row and stops at the first pixel darker than mid-grey (qGray below 128).
// An all-light or empty image gives false, so render() can tell that the page actually drew
// something.
bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

// Antialiased strokes leave grey pixels along a slanted line; without the hints every pixel
// is black or white, and thin figures fill in.
bool hasGreys(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            // The band from 33 to 223 leaves out near-black and near-white, so only a pixel truly
            // between them counts. A rendering made without antialiasing has none.
            if (grey > 32 && grey < 224)
                return true;
        }
    }
    return false;
}

// The darkest grey in a rectangle of the image.
int darkest(const QImage &image, const QRect &area)
{
    // Starts at 255, so an area with nothing darker in it reports pure white; the paint test
    // compares against that to mean "nothing drawn here". The rectangle's right and bottom edges
    // are included in the scan, as QRect counts them.
    int grey = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            grey = std::min(grey, qGray(image.pixel(x, y)));
    }
    return grey;
}

} // namespace

// QTest needs every column type to be a known metatype; this lets openErrors_data put a Problem in
// a column and QFETCH take it back out.
Q_DECLARE_METATYPE(markora::PageRenderer::Problem)

class TestPageRenderer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void render_data();
    void render();
    void paintPlacesThePage();
    void missingPage_data();
    void missingPage();
    void openErrors_data();
    void openErrors();

    // These tests read loadCount, how many times the renderer has loaded a document, and
    // keptCount, how many given-back documents it holds for later opens.
    void givenBackDocumentIsReused();
    void lentDocumentIsNeverShared();
    void changedFileOpensAgain();
    void onceBypassesTheCache();
    void keptDocumentsAreBounded_data();
    void keptDocumentsAreBounded();

    void concurrentRenders_data();
    void concurrentRenders();

private:
    QString write(const QString &name, const QByteArray &bytes);

    // One temporary folder serves the whole test object and is removed with it. Tests reuse names
    // such as two.pdf, and write() replaces an existing file, as changedFileOpensAgain relies on.
    QTemporaryDir m_dir;
};

void TestPageRenderer::init()
{
    // QTest calls init before every test function, so each one first checks that the temporary
    // folder was created.
    QVERIFY(m_dir.isValid());
}

QString TestPageRenderer::write(const QString &name, const QByteArray &bytes)
{
    // If the fixture can't be written, qFatal ends the whole run, since every later check would
    // then fail for reasons unrelated to the renderer.
    const QString path = QDir(m_dir.path()).filePath(name);
    if (!fixtures::writeFile(path, bytes))
        qFatal("cannot write the fixture");
    return path;
}

void TestPageRenderer::render_data()
{
    // The expected sizes follow from the A3 page of 1191 × 842 points. At 144 dpi each side
    // doubles, to 2382 × 1684. At 600 pixels wide the height is 842 × 600 / 1191 ≈ 424.2. A width
    // of 0 selects render() by dpi, and the dpi column is ignored when a width is given.
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("bytes, page 1 at 72 dpi") << false << 0 << 72.0 << 0 << QSize(1191, 842);
    QTest::newRow("file, page 2 at 144 dpi") << true << 1 << 144.0 << 0 << QSize(2382, 1684);
    QTest::newRow("file, page 1 600 px wide") << true << 0 << 0.0 << 600 << QSize(600, 425);
}

void TestPageRenderer::render()
{
    QFETCH(bool, fromFile);
    QFETCH(int, page);
    QFETCH(double, dpi);
    QFETCH(int, width);
    QFETCH(QSize, expected);
    PageRenderer renderer;
    const QByteArray pdf = fixtures::pdfWithPages(2);
    // Opening from a written file and straight from bytes are checked against the same
    // expectations.
    const PageRenderer::Document document
        = fromFile ? renderer.open(write(u"two.pdf"_s, pdf)) : renderer.open(pdf);
    QCOMPARE(document.pageCount(), 2);
    QCOMPARE(document.pageSize(page), kA3);
    const QImage image
        = width > 0 ? document.renderToWidth(page, width) : document.render(page, dpi);
    QVERIFY(!image.isNull());
    // A pixel either way is allowed for how the renderer rounds a fractional side: in the 600-wide
    // row both 424 and 425 pass.
    QVERIFY2(qAbs(image.width() - expected.width()) <= 1
            && qAbs(image.height() - expected.height()) <= 1,
        qPrintable(u"%1 × %2"_s.arg(image.width()).arg(image.height())));
    QVERIFY(hasInk(image));
    QVERIFY(hasGreys(image));
    // Each page of the fixture has its diagonal elsewhere: the page asked for is the one drawn.
    const QImage other
        = width > 0 ? document.renderToWidth(1 - page, width) : document.render(1 - page, dpi);
    // 1 - page swaps 0 and 1. The other page is rendered with the same settings, so only its
    // content can differ from the first.
    QCOMPARE(other.size(), image.size());
    QVERIFY(other != image);
}

void TestPageRenderer::paintPlacesThePage()
{
    PageRenderer renderer;
    const PageRenderer::Document document = renderer.open(fixtures::pdfWithPages(1));
    QImage sheet(800, 600, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    const QPoint topLeft(100, 50);
    {
        QPainter painter(&sheet);
        // At 36 dpi the page is 595.5 × 421 pixels and its frame 10 pixels inside the edges.
        QVERIFY(document.paint(painter, 0, topLeft, 36.0));
        // Painting has to leave the painter's viewport and window as they were, so a caller can go
        // on drawing on the same sheet in its own coordinates.
        QCOMPARE(painter.viewport(), sheet.rect());
        QCOMPARE(painter.window(), sheet.rect());
    }
    // The frame's left and top sides where the offset puts them, and nothing left of or above
    // them on the sheet.
    const int x = topLeft.x(), y = topLeft.y();
    // The strip from x + 8 to x + 12 brackets the frame's left side 10 pixels inside the page.
    // Below 160 means a stroke is there, allowing for antialiased grey. The next check needs the
    // strip from the sheet's edge to x + 6 to stay pure white.
    QVERIFY(darkest(sheet, QRect(QPoint(x + 8, y + 200), QPoint(x + 12, y + 220))) < 160);
    QCOMPARE(darkest(sheet, QRect(QPoint(0, y + 200), QPoint(x + 6, y + 220))), 255);
    // The same pair of checks for the top side: a stroke around y + 10, and white from the top of
    // the sheet down to y + 6.
    QVERIFY(darkest(sheet, QRect(QPoint(x + 290, y + 8), QPoint(x + 310, y + 12))) < 160);
    QCOMPARE(darkest(sheet, QRect(QPoint(x + 290, 0), QPoint(x + 310, y + 6))), 255);
}

void TestPageRenderer::missingPage_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("before the first") << -1;
    QTest::newRow("after the last") << 2;
}

// A page outside 0 to pageCount - 1 fails quietly at every entry point: an invalid size, null
// images and a false return from paint, with nothing thrown as an open error would be.
void TestPageRenderer::missingPage()
{
    QFETCH(int, page);
    PageRenderer renderer;
    const PageRenderer::Document document = renderer.open(fixtures::pdfWithPages(2));
    QVERIFY(!document.pageSize(page).isValid());
    QVERIFY(document.render(page, 72).isNull());
    QVERIFY(document.renderToWidth(page, 100).isNull());
    QImage sheet(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    QVERIFY(!document.paint(painter, page, {}, 72));
}

void TestPageRenderer::openErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<PageRenderer::Problem>("problem");
    QTest::addColumn<QString>("message");
    const auto unreadable = PageRenderer::Problem::unreadable;
    const QString notPdf = u"The file is not a readable PDF document"_s;
    QTest::newRow("cut short") << fixtures::damagedPdf() << false << unreadable << notPdf;
    QTest::newRow("empty") << QByteArray() << false << unreadable << notPdf;
    QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n") << false << unreadable << notPdf;
    QTest::newRow("cut-short file") << fixtures::damagedPdf() << true << unreadable << notPdf;
    QTest::newRow("password") << fixtures::passwordProtectedPdf() << false
                              << PageRenderer::Problem::locked
                              << u"The PDF document is password protected"_s;
    QTest::newRow("missing file") << QByteArray() << true << unreadable << u"Cannot read "_s;
}

void TestPageRenderer::openErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asFile);
    QFETCH(PageRenderer::Problem, problem);
    QFETCH(QString, message);
    PageRenderer renderer;
    const QString missing = QDir(m_dir.path()).filePath(u"gone.pdf"_s);
    // Three sources: the bytes passed directly, a path that was never written (empty bytes with
    // asFile), or a file holding the bad bytes.
    const QString path = !asFile ? QString()
        : bytes.isEmpty()        ? missing
                                 : write(u"bad.pdf"_s, bytes);
    // Reaching QFAIL means the document opened. Only an OpenError with the right problem passes,
    // and any other exception escapes and fails the test.
    try {
        if (asFile)
            renderer.render(path, 0, 72);
        else
            renderer.render(bytes, 0, 72);
        QFAIL("opened");
    } catch (const PageRenderer::OpenError &e) {
        // Only the start of the message is compared: for a missing file, just "Cannot read " is
        // fixed and the rest is not checked.
        QCOMPARE(e.problem(), problem);
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
    // A document that failed to open must not be kept for later opens.
    QCOMPARE(renderer.keptCount(), 0);
}

void TestPageRenderer::givenBackDocumentIsReused()
{
    PageRenderer renderer;
    const QByteArray pdf = fixtures::pdfWithPages(2);
    const QString path = write(u"two.pdf"_s, pdf);
    // Each render gives its document back and the next one takes it, so three renders of one path
    // load the file once.
    const QImage first = renderer.render(path, 0, 36);
    QCOMPARE(renderer.render(path, 1, 36).isNull(), false);
    QCOMPARE(renderer.render(path, 0, 36), first);
    QCOMPARE(renderer.loadCount(), 1);
    // The same content in a buffer of its own finds its kept copy; other content of the same
    // length does not.
    renderer.render(pdf, 0, 36);
    renderer.render(QByteArray(pdf.constData(), pdf.size()), 0, 36);
    // The path and the bytes are separate entries, so loadCount goes from 1 to 2. The deep copy
    // made by QByteArray(const char *, size) then finds the bytes' kept document by content.
    QCOMPARE(renderer.loadCount(), 2);
    QByteArray altered = pdf;
    // Changing one coordinate keeps the length the same, which the size check confirms. So a
    // lookup matched on length alone would hit here, and the test shows it does not.
    altered.replace("1100 780 l", "1100 700 l");
    QCOMPARE(altered.size(), pdf.size());
    QVERIFY(renderer.render(altered, 0, 36) != first);
    QCOMPARE(renderer.loadCount(), 3);
    // Three are kept: the file, the original bytes and the altered bytes.
    QCOMPARE(renderer.keptCount(), 3);
}

void TestPageRenderer::lentDocumentIsNeverShared()
{
    PageRenderer renderer;
    const QString path = write(u"one.pdf"_s, fixtures::pdfWithPages(1));
    {
        // While first is still held, the second open of the same path cannot borrow it and loads
        // again; nothing is kept until a document is given back.
        const PageRenderer::Document first = renderer.open(path);
        const PageRenderer::Document second = renderer.open(path);
        QCOMPARE(renderer.loadCount(), 2);
        QCOMPARE(renderer.keptCount(), 0);
        // A moved document is given back once, by its new holder.
        PageRenderer::Document moved = renderer.open(fixtures::pdfWithPages(1));
        PageRenderer::Document holder = std::move(moved);
        QCOMPARE(renderer.keptCount(), 0);
    }
    // Leaving the scope gives back first, second and holder. The moved-from document gives nothing
    // back, so three are kept, not four.
    QCOMPARE(renderer.keptCount(), 3);
    renderer.render(path, 0, 36);
    renderer.render(path, 0, 36);
    // Both renders take one of the two kept copies of the path, so no new load happens.
    QCOMPARE(renderer.loadCount(), 3);
    renderer.clear();
    QCOMPARE(renderer.keptCount(), 0);
}

void TestPageRenderer::changedFileOpensAgain()
{
    PageRenderer renderer;
    const QString path = write(u"drawing.pdf"_s, fixtures::pdfWithPages(1));
    QCOMPARE(renderer.open(path).pageCount(), 1);
    // Rewriting the file with three pages makes the kept one-page document stale, so the next open
    // must load it again.
    write(u"drawing.pdf"_s, fixtures::pdfWithPages(3));
    QCOMPARE(renderer.open(path).pageCount(), 3);
    QCOMPARE(renderer.loadCount(), 2);
    // The copy of the old content is gone with it.
    QCOMPARE(renderer.keptCount(), 1);
}

void TestPageRenderer::onceBypassesTheCache()
{
    PageRenderer renderer;
    const QByteArray pdf = fixtures::pdfWithPages(1);
    renderer.render(pdf, 0, 36);
    // Reuse::once loads afresh even though a matching document is kept, so loadCount becomes 2.
    // keptCount stays 1 after the temporary document is given back at the end of the statement.
    QCOMPARE(renderer.open(pdf, PageRenderer::Reuse::once).pageCount(), 1);
    QCOMPARE(renderer.loadCount(), 2);
    QCOMPARE(renderer.keptCount(), 1);
}

void TestPageRenderer::keptDocumentsAreBounded_data()
{
    // maxDocumentsOfBytes counts in lengths of one fixture: 2.5 lets two documents fit but not a
    // third. A count of 0 keeps nothing at all.
    QTest::addColumn<int>("maxDocuments");
    QTest::addColumn<double>("maxDocumentsOfBytes");
    QTest::addColumn<int>("kept");
    QTest::newRow("by count") << 2 << 100.0 << 2;
    QTest::newRow("by bytes") << 8 << 2.5 << 2;
    QTest::newRow("none") << 0 << 100.0 << 0;
}

void TestPageRenderer::keptDocumentsAreBounded()
{
    QFETCH(int, maxDocuments);
    QFETCH(double, maxDocumentsOfBytes);
    QFETCH(int, kept);
    // Four documents of the same length, different content.
    QList<QByteArray> pdfs;
    for (int i = 0; i < 4; ++i)
        pdfs.append(fixtures::pdfWithPages(1, {"(" + QByteArray::number(i) + ")"}));
    PageRenderer renderer(maxDocuments, qint64(maxDocumentsOfBytes * double(pdfs[0].size())));
    std::vector<PageRenderer::Document> open;
    for (const QByteArray &pdf : std::as_const(pdfs))
        open.push_back(renderer.open(pdf));
    QCOMPARE(renderer.keptCount(), 0);
    // Given back first to last.
    for (PageRenderer::Document &document : open) {
        // Moving into a local that dies at once gives each document back in list order: 0, 1, 2,
        // then 3.
        const PageRenderer::Document givenBack = std::move(document);
    }
    QCOMPARE(renderer.keptCount(), kept);
    QCOMPARE(renderer.loadCount(), 4);
    // The most recently given back stay; the oldest went first.
    for (int i = 3; i >= 0; --i)
        renderer.open(pdfs[i]);
    // Reopening from newest to oldest hits the kept documents first. With two kept, 3 and 2 hit
    // and 1 and 0 load again, so loadCount is 4 + 2 = 6; with none kept it is 8.
    QCOMPARE(renderer.loadCount(), 4 + 4 - kept);
    QCOMPARE(renderer.keptCount(), kept);
}

void TestPageRenderer::concurrentRenders_data()
{
    QTest::addColumn<int>("maxDocuments");
    QTest::newRow("roomy cache") << PageRenderer::kMaxKeptDocuments;
    // Documents are closed while other threads render theirs.
    QTest::newRow("one kept") << 1;
}

void TestPageRenderer::concurrentRenders()
{
    QFETCH(int, maxDocuments);
    const QByteArray pdf = fixtures::pdfWithPages(2);
    const QString path = write(u"shared.pdf"_s, pdf);
    QList<QImage> expected;
    {
        PageRenderer alone;
        // The expected images come from a separate renderer with Reuse::once, so they don't depend
        // on the cache under test.
        const PageRenderer::Document document = alone.open(pdf, PageRenderer::Reuse::once);
        expected = {document.render(0, 40), document.render(1, 40)};
    }
    PageRenderer renderer(maxDocuments);
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    // 48 jobs over four threads. job % 2 picks the page, and (job / 2) % 2 switches between the
    // path and the bytes, so each page-and-source pair gets 12 jobs.
    QList<int> jobs(48);
    std::iota(jobs.begin(), jobs.end(), 0);
    const QList<bool> matches = QtConcurrent::blockingMapped(&pool, jobs, [&](int job) {
        const int page = job % 2;
        const QImage image
            = (job / 2) % 2 == 0 ? renderer.render(path, page, 40) : renderer.render(pdf, page, 40);
        return image == expected[page];
    });
    QCOMPARE(matches.count(true), jobs.size());
    QVERIFY(renderer.keptCount() <= maxDocuments);
    // The path and the bytes are separate entries, so each needs at least one load of its own.
    QVERIFY(renderer.loadCount() >= 2);
}

QTEST_GUILESS_MAIN(TestPageRenderer)
#include "tst_page_renderer.moc"
