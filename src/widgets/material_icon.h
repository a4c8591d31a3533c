#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace markora {

// Icons drawn from the embedded Material Icons font by name ("check_circle", "info", …).
class MaterialIcon final
{
public:
    // The glyph for an icon name; an empty string for an unknown name.
    static QString glyph(const QString &name);

    static void paint(
        QPainter &painter, const QString &name, const QRectF &rect, const QColor &color);
    static QPixmap pixmap(const QString &name, int size, const QColor &color, qreal dpr = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);
};

} // namespace markora
