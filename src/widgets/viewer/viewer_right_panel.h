#pragma once

#include <QRgb>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class QVariantAnimation;

namespace markora {

class PanelResizeHandle;
class ViewerIconButton;

// Which panel of the viewer's side slot is open.
enum class SidePanel { none, shape, position };

// The column at the right of the viewer: the resizable side slot for the shape and position
// panels, the tile strip that opens them, and the "Properties" / "Layers" tabs. The viewer
// owns the sizes and the open panel; this widget shows them and reports the user's gestures.
class ViewerRightPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerRightPanel)

public:
    static constexpr int tileStripWidth = 36;
    static constexpr int tabsWidth = 240;
    static constexpr int slideMs = 150;
    static constexpr QRgb openTileAccent = 0xFF0284C7;

    // The layers panel goes into the "Layers" tab.
    explicit ViewerRightPanel(QWidget *layers, QWidget *parent = nullptr);

    // Opens, closes or resizes the side slot; opening and closing slide, resizing follows at
    // once.
    void setSidePanel(SidePanel panel, int width);
    SidePanel sidePanel() const { return m_open; }
    // The tiles act only while a balloon is selected, and the slot shows nothing without one.
    void setBalloonSelected(bool selected);
    bool isSliding() const;

    // The panels that fill the empty places: the "Properties" tab, and the side slot's shape
    // and position panels. Each takes the widget (and deletes what held the place before).
    void setPropertiesPanel(QWidget *panel);
    void setShapePanel(QWidget *panel);
    void setPositionPanel(QWidget *panel);

    ViewerIconButton *shapeTile() const { return m_shapeTile; }
    ViewerIconButton *positionTile() const { return m_positionTile; }
    QTabBar *tabBar() const { return m_tabs; }
    QWidget *sideSlot() const { return m_slot; }

Q_SIGNALS:
    void tileTapped(SidePanel panel);
    void sideWidthDragged(double delta);
    void sideWidthDragFinished();
    void sideHandleDoubleClicked();
    // A slide has ended: the panel has its final width.
    void sidePanelSettled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();
    void refreshSlot();
    void slideTo(int width);

    SidePanel m_open = SidePanel::none;
    int m_width = 0;
    bool m_balloonSelected = false;
    PanelResizeHandle *m_handle = nullptr;
    QWidget *m_slot = nullptr;
    QStackedWidget *m_slotStack = nullptr;
    QWidget *m_strip = nullptr;
    ViewerIconButton *m_shapeTile = nullptr;
    ViewerIconButton *m_positionTile = nullptr;
    QWidget *m_column = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_tabStack = nullptr;
    QVariantAnimation *m_slide = nullptr;
};

} // namespace markora
