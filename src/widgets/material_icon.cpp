/*
 * Draws icons from the embedded icon font by name. A name is looked up in a code-point table that
 * is read once from a resource file. The code point becomes a one-character string, which is
 * painted centred in a rectangle. pixmap() renders this onto a transparent square, and icon()
 * bundles renders at 1x and 2x. An unknown name paints nothing, which leaves the pixmap blank.
 */
#include "widgets/material_icon.h"

#include "widgets/app_fonts.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QPainter>

namespace markora {

namespace {

const QHash<QString, char32_t> &codepoints()
{
    // Built once, on first use, as a static local. If the resource cannot be opened, the table
    // stays empty and every name draws nothing.
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        QFile f(QStringLiteral(":/fonts/material_icons.codepoints"));
        if (!f.open(QIODevice::ReadOnly))
            return t;
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            // Each line holds a name, a space and a hexadecimal code. A line with no space, or one
            // starting with a space (space is 0), is skipped, and so is a code that does not
            // parse.
            const int space = line.indexOf(' ');
            if (space <= 0)
                continue;
            bool ok = false;
            const uint code = line.mid(space + 1).trimmed().toUInt(&ok, 16);
            if (ok)
                t.insert(QString::fromLatin1(line.left(space)), char32_t(code));
        }
        return t;
    }();
    return table;
}

QFont iconFont(qreal pixelSize)
{
    AppFonts::registerEmbedded();
    QFont f(QStringLiteral("Material Icons"));
    // The size is rounded to whole pixels and kept at least 1, so a 0.4-pixel size still gives a
    // valid font.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

QString MaterialIcon::glyph(const QString &name)
{
    const auto it = codepoints().constFind(name);
    if (it == codepoints().constEnd())
        return {};
    const char32_t code = *it;
    return QString::fromUcs4(&code, 1);
}

void MaterialIcon::paint(
    QPainter &painter, const QString &name, const QRectF &rect, const QColor &color)
{
    const QString g = glyph(name);
    if (g.isEmpty())
        return;
    painter.save();
    // The glyph size is the shorter side of the rect, so a 24×16 rect gets a 16-pixel glyph,
    // centred.
    painter.setFont(iconFont(qMin(rect.width(), rect.height())));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, g);
    painter.restore();
}

QPixmap MaterialIcon::pixmap(const QString &name, int size, const QColor &color, qreal dpr)
{
    // The buffer is size×dpr device pixels, while painting stays in logical units. Size 24 at dpr
    // 2 gives a 48×48 pixmap, painted with a 24-unit rect.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, name, QRectF(0, 0, size, size), color);
    return pm;
}

QIcon MaterialIcon::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    // Renders at 1x and 2x are both added, so QIcon can pick the sharper one on dense screens.
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

} // namespace markora
