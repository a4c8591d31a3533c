#pragma once

#include "main/app_export.h"

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace markora {

// One page of a PDF, small: a shimmering placeholder while the page loads, the page once it is
// there, a grey broken-image icon when the file cannot be read or the page rendered. Pages
// come from the shared PageThumbnailCache; loading starts when the widget is first painted,
// so a long strip of pages only renders what is scrolled into view.
class MARKORA_APP_EXPORT PdfThumbnail final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfThumbnail)

public:
    enum class State { loading, ready, failed };

    PdfThumbnail(const QString &filePath, int pageIndex, QWidget *parent = nullptr);

    QString filePath() const { return m_filePath; }
    int pageIndex() const { return m_pageIndex; }
    // Loads again when the path or the page differs from the one shown.
    void setSource(const QString &filePath, int pageIndex);

    State state() const { return m_state; }
    QImage image() const { return m_image; }

    // The looks shared with the painted drawing cards. phase runs 0…1 across the shimmer.
    static void paintLoading(QPainter &painter, const QRectF &rect, qreal phase);
    static void paintFailure(QPainter &painter, const QRectF &rect);
    // The image scaled into rect with its aspect kept and centred; `scaled` caches the
    // resampled copy between paints.
    static void paintFitted(
        QPainter &painter, const QRectF &rect, const QImage &image, QPixmap &scaled);
    static qreal shimmerPhase();

Q_SIGNALS:
    void stateChanged(markora::PdfThumbnail::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    // Device pixels the page is decoded to: a little more than the widget, so a small resize
    // needs no second decode.
    QSize wantedBound() const;

    QString m_filePath;
    int m_pageIndex;
    State m_state = State::loading;
    bool m_requested = false;
    quint64 m_generation = 0;
    QImage m_image;
    QSize m_bound;
    QPixmap m_scaled;
    QTimer m_shimmer;
};

} // namespace markora
