#pragma once

#include <QPointer>
#include <QWidget>

namespace markora {

// The middle of the viewer: the page view filling the area and the controls that float over
// it, each kept at its place whenever the area or a control changes size or shows.
class ViewerCanvasArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerCanvasArea)

public:
    static constexpr int hintTop = 12;
    static constexpr int edgeMargin = 16;
    // Where the bulk bar sits while the page navigator takes the bottom edge.
    static constexpr int bulkBarAboveNavigator = 56;
    static constexpr int minimapMargin = 14;
    static constexpr int minimapWidth = 190;

    explicit ViewerCanvasArea(QWidget *parent = nullptr);

    // Each widget becomes a child of the area; later ones lie on top in this order: view,
    // hint, navigator, bulk bar, minimap, show-table button, rendering cover.
    void setView(QWidget *view);
    void setHint(QWidget *hint);
    void setNavigator(QWidget *navigator);
    void setBulkBar(QWidget *bulkBar);
    void setMinimap(QWidget *minimap);
    void setShowTableButton(QWidget *button);
    void setCover(QWidget *cover);

    // Places every control; the viewer calls it after changing what is shown.
    void relayout();
    // How far up from the bottom edge the page navigator and the bulk bar reach while shown
    // (0 when neither is): the fit keeps the page above it, so no balloon hides under them.
    int floatingBottomBand() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adopt(QPointer<QWidget> &slot, QWidget *widget);
    static bool shown(const QWidget *widget);

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_hint;
    QPointer<QWidget> m_navigator;
    QPointer<QWidget> m_bulkBar;
    QPointer<QWidget> m_minimap;
    QPointer<QWidget> m_showTable;
    QPointer<QWidget> m_cover;
};

} // namespace markora
