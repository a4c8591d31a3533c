#pragma once

#include <QAbstractButton>
#include <QString>

namespace markora {

class PaintedWidget;
class PdfThumbnail;

// One page in a strip of pages (page picker, thumbnail manager): the page thumbnail over the
// caption "Page N". The chosen page has a blue border, a blue caption and a check badge.
class PageTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageTile)

public:
    static constexpr int kWidth = 90;
    static constexpr qreal kMarkedBorder = 2.5;

    PageTile(const QString &filePath, int pageIndex, int height, QWidget *parent = nullptr);

    int pageIndex() const { return m_pageIndex; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);
    PdfThumbnail *thumbnail() const { return m_thumbnail; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF captionRect() const;

    int m_pageIndex;
    int m_height;
    bool m_marked = false;
    bool m_hovered = false;
    PdfThumbnail *m_thumbnail;
    // Over the page image, which would cover anything the tile paints itself.
    PaintedWidget *m_badge;
};

} // namespace markora
