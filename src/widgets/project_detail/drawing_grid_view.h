#pragma once

#include "main/app_export.h"

#include "models/drawing.h"

#include "widgets/card_grid_view.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace markora {

class ThumbnailChoices;

// The drawing cards of a project: a grid of cells at most 300 wide when the window is wider
// than 700, one card under the other otherwise. Cards are painted, not built from widgets,
// and their thumbnails load in background workers, so a project with many drawings draws its
// first frame at once and fills the pictures in as they arrive.
class MARKORA_APP_EXPORT DrawingGridView final : public CardGridView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawingGridView)

public:
    static constexpr int kBreakpoint = 700;
    static constexpr int kMaxCellWidth = 300;
    static constexpr int kGridSpacing = 12;
    static constexpr int kListSpacing = 8;
    static constexpr qreal kAspect = 1.1;
    static constexpr int kListCardHeight = 250;
    static constexpr int kPadding = 16;
    static constexpr int kFooterHeight = 60;

    // What a card's thumbnail area shows.
    enum class Thumbnail { loading, page, image, icon, demo, failed };

    explicit DrawingGridView(ThumbnailChoices *choices, QWidget *parent = nullptr);

    void setDrawings(const QList<Drawing> &drawings);
    const QList<Drawing> &drawings() const { return m_drawings; }

    // Grid above the breakpoint, a single column at or below it (by window width).
    bool isGrid() const;
    int columnCount() const override;
    QSizeF cellSize() const override;
    qreal spacing() const override { return isGrid() ? kGridSpacing : kListSpacing; }
    qreal padding() const override { return kPadding; }

    // The hot spots of a card, from its rectangle.
    static QRectF thumbnailRect(const QRectF &card);
    static QRectF deleteRect(const QRectF &card);
    // The page chip of a PDF with more than one page; nothing for other cards.
    std::optional<QRectF> pageChipRect(const QRectF &card, const Drawing &drawing) const;

    // The page a card shows: the chosen one, kept inside the document.
    int shownPage(const Drawing &drawing) const;
    Thumbnail thumbnailState(const QString &drawingId) const;
    // No card is waiting for its picture.
    bool thumbnailsSettled() const;

Q_SIGNALS:
    void openRequested(const markora::Drawing &drawing);
    void pageChipRequested(const markora::Drawing &drawing);
    void deleteRequested(const markora::Drawing &drawing);
    // The last picture a card was waiting for has arrived.
    void allThumbnailsSettled();

public:
    int cardCount() const override { return int(m_drawings.size()); }
    QString cardAccessibleName(int index) const override;
    QString cardAccessibleDescription(int index) const override;

protected:
    void activateCard(int index) override;
    void showCardMenu(int index, const QPoint &globalPos) override;
    void requestCardDelete(int index) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Thumb
    {
        QString source;
        Thumbnail state = Thumbnail::loading;
        QImage image;
        QPixmap scaled;
        // The size the picture was asked for: on a denser screen it is asked for again.
        QSize bound;
        quint64 generation = 0;
    };

    QString sourceOf(const Drawing &drawing) const;
    // Device pixels a card's picture is decoded to at most.
    QSize pictureBound() const;
    // Starts loading a card's picture unless what it shows is already the current source at
    // a size good enough.
    void ensureThumb(const Drawing &drawing);
    void startLoad(const Drawing &drawing, Thumb &thumb);
    void thumbArrived(const QString &drawingId, quint64 generation, const QImage &image);
    void requestAllThumbs();
    void scheduleRequestAll();
    void paintCard(QPainter &p, const QRectF &rect, const Drawing &drawing, bool hovered);
    void paintThumbnail(QPainter &p, const QRectF &area, const Drawing &drawing);
    const QPixmap &demoPixmap(const QSizeF &size);
    void animateShimmer();

    QPointer<ThumbnailChoices> m_choices;
    QList<Drawing> m_drawings;
    QHash<QString, Thumb> m_thumbs;
    quint64 m_nextGeneration = 1;
    bool m_requestScheduled = false;
    QPixmap m_demo;
    QTimer m_shimmer;
};

} // namespace markora
