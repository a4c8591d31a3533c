// Pages and images are rasterised within a pixel budget: a sheet of any size renders at the
// highest resolution that fits instead of failing to allocate and showing blank.
#include "common/page_raster_budget.h"
#include "services/recognition/image_thread_util.h"
#include "tests/fixtures/pdf_fixture.h"

#include <QImage>
#include <QTest>

#include <cmath>

using namespace markora;
using namespace Qt::StringLiterals;

class TestPageRasterBudget final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dpi_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<bool>("capped");
        QTest::newRow("A3 at 150 dpi") << QSizeF(1191, 842) << 150.0 << false;
        QTest::newRow("A0 at 150 dpi") << QSizeF(3370, 2384) << 150.0 << false;
        QTest::newRow("200 x 200 in") << QSizeF(14400, 14400) << 150.0 << true;
        QTest::newRow("banner 10 x 1000 in") << QSizeF(720, 72000) << 150.0 << true;
        QTest::newRow("largest PDF page") << QSizeF(14400 * 75, 14400 * 75) << 150.0 << true;
    }

    void dpi()
    {
        QFETCH(QSizeF, points);
        QFETCH(double, dpi);
        QFETCH(bool, capped);
        const double at = budgetedDpi(points, dpi);
        const double pixels
            = std::ceil(points.width() / 72 * at) * std::ceil(points.height() / 72 * at);
        QVERIFY(at > 0);
        QVERIFY(pixels <= double(kPageRasterBudgetPixels));
        if (!capped) {
            QCOMPARE(at, dpi);
        } else {
            QVERIFY(at < dpi);
            // The highest that fits, give or take the rounding of the sides.
            QVERIFY(pixels > 0.99 * double(kPageRasterBudgetPixels));
        }
    }

    void imageSize_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("small kept") << QSize(4000, 3000) << QSize(4000, 3000);
        QTest::newRow("at the budget kept") << QSize(8000, 8000) << QSize(8000, 8000);
        QTest::newRow("30000 square") << QSize(30000, 30000) << QSize(8000, 8000);
        QTest::newRow("invalid kept") << QSize() << QSize();
    }

    void imageSize()
    {
        QFETCH(QSize, pixels);
        QFETCH(QSize, expected);
        QCOMPARE(budgetedImageSize(pixels), expected);
    }

    // A 200 × 200 inch sheet at 150 dpi would be 30000 × 30000 pixels.
    void hugePageRenders()
    {
        const QImage image
            = ImageThreadUtil::renderPdfPage(fixtures::pdfWithPageSize(14400, 14400), 0, 150);
        QVERIFY(!image.isNull());
        QVERIFY(qint64(image.width()) * image.height() <= kPageRasterBudgetPixels);
        QVERIFY(image.width() > 7900);
        QCOMPARE(image.width(), image.height());
        // White margin, black middle: the page's content is there.
        QCOMPARE(qGray(image.pixel(10, 10)), 255);
        QCOMPARE(qGray(image.pixel(image.width() / 2, image.height() / 2)), 0);
    }
};

QTEST_GUILESS_MAIN(TestPageRasterBudget)
#include "tst_page_raster_budget.moc"
