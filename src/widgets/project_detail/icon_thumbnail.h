#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace markora {

// A coloured icon tile shown on a drawing card instead of its page: a diagonal gradient of the
// icon's colour, the icon in white and its label in capitals underneath.
class IconThumbnail final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconThumbnail)

public:
    static constexpr qreal kIconSize = 58;

    explicit IconThumbnail(int index, QWidget *parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);

    // The whole tile inside rect; the icon shrinks for rectangles too small for its full size.
    // Nothing but the background for an index outside the icon table.
    static void paint(QPainter &painter, const QRectF &rect, int index, qreal radius = 0);
    // The tile's gradient alone (80 % → 100 % → 70 % of the colour, top left to bottom right).
    static void paintGradient(
        QPainter &painter, const QRectF &rect, const QColor &color, qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index;
};

} // namespace markora
