#include "services/recognition/gdt_symbol_painter.h"
#include "widgets/gdt_symbol_icon.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdlib>

using namespace markora;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(markora::GdtSymbol)

namespace {

// Pixels the icon touched on a transparent square, and whether its fully covered pixels are all
// in the icon's colour (anti-aliased edges carry the colour at lower alpha).
struct Coverage
{
    int touched = 0;
    bool opaqueInColour = true;
};

Coverage coverage(const QImage &image, QRgb colour)
{
    Coverage c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ++c.touched;
            // Overlapping anti-aliased strokes may round a channel by one or two.
            const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
            if (qAlpha(p) == 255
                && !(near(qRed(p), qRed(colour)) && near(qGreen(p), qGreen(colour))
                    && near(qBlue(p), qBlue(colour)))) {
                c.opaqueInColour = false;
            }
        }
    }
    return c;
}

} // namespace

class TestGdtSymbolIcon final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintsEverySymbol_data();
    void paintsEverySymbol();
    void strokeWidthIsClamped();
    void followsSymbolAndSize();
};

void TestGdtSymbolIcon::paintsEverySymbol_data()
{
    QTest::addColumn<GdtSymbol>("symbol");
    for (const GdtSymbol s : enumValues<GdtSymbol>())
        QTest::newRow(qPrintable(enumName(s))) << s;
}

void TestGdtSymbolIcon::paintsEverySymbol()
{
    QFETCH(GdtSymbol, symbol);
    const QRgb colour = 0xFF9C27B0;
    GdtSymbolIcon icon(symbol, 38, QColor::fromRgba(colour));
    QCOMPARE(icon.size(), QSize(38, 38));

    QImage image(38, 38, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Something is drawn, in the icon's colour, and most of the square stays empty.
    const Coverage drawn = coverage(image, colour);
    QVERIFY2(drawn.touched > 20, qPrintable(QString::number(drawn.touched)));
    QVERIFY2(drawn.touched < 38 * 38 / 2, qPrintable(QString::number(drawn.touched)));
    QVERIFY(drawn.opaqueInColour);

    // Tiny and large sizes paint too.
    for (const int size : {10, 100}) {
        QImage scaled(size, size, QImage::Format_ARGB32);
        scaled.fill(Qt::transparent);
        QPainter painter(&scaled);
        GdtSymbolPainter::paint(
            painter, symbol, QRectF(0, 0, size, size), QColor::fromRgba(colour));
        painter.end();
        QVERIFY(coverage(scaled, colour).touched > 0);
    }
}

void TestGdtSymbolIcon::strokeWidthIsClamped()
{
    QCOMPARE(GdtSymbolPainter::strokeWidth(10), 1.5);
    QCOMPARE(GdtSymbolPainter::strokeWidth(38), 0.085 * 38);
    QCOMPARE(GdtSymbolPainter::strokeWidth(100), 4.0);
}

// The straightness line crosses the centre; the position cross does too, the flatness
// parallelogram does not.
void TestGdtSymbolIcon::followsSymbolAndSize()
{
    GdtSymbolIcon icon(GdtSymbol::straightnessSurface, 40, Qt::black);
    const auto centreIsPainted = [&icon] {
        QImage image(icon.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        icon.render(&image);
        return qAlpha(image.pixel(image.width() / 2, image.height() / 2)) > 128;
    };
    QVERIFY(centreIsPainted());
    icon.setSymbol(GdtSymbol::flatnessSurface);
    QVERIFY(!centreIsPainted());
    icon.setSymbol(GdtSymbol::position);
    icon.setIconSize(60);
    QCOMPARE(icon.size(), QSize(60, 60));
    QCOMPARE(icon.sizeHint(), QSize(60, 60));
    QVERIFY(centreIsPainted());
}

QTEST_MAIN(TestGdtSymbolIcon)
#include "tst_gdt_symbol_icon.moc"
