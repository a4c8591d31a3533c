#pragma once

#include <QRgb>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;

namespace markora {

class IconButton;
class TitleBar;
class ViewerActions;

// The viewer's app bar: back, the drawing's name with the balloon count and the continuous-scan
// chip, the view buttons and the overflow menu. Every button and menu entry is an action of
// the registry; the bar only shows the states the screen hands it.
class ViewerAppBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerAppBar)

public:
    static constexpr QRgb continuousScanColor = 0xFF7C3AED;
    static constexpr QRgb minimapOnColor = 0xFF00D4FF;
    static constexpr QRgb recognitionOnColor = 0xFFFFB300;

    ViewerAppBar(const QString &drawingName, ViewerActions &actions, QWidget *parent = nullptr);

    void setBalloonCount(qsizetype count);
    void setContinuousScan(bool on);
    void setRecognitionOn(bool on);
    void setMinimapShown(bool shown);
    void setRightPanelShown(bool shown);

    QMenu *menu() const { return m_menu; }

Q_SIGNALS:
    void backRequested();
    // The continuous-scan chip was tapped: the scan should end.
    void continuousScanExitRequested();

private:
    void buildScanChip();
    void buildButtons();
    void buildMenu();
    void applyTheme();

    ViewerActions &m_actions;
    TitleBar *m_titleBar = nullptr;
    QLabel *m_countChip = nullptr;
    QPushButton *m_scanChip = nullptr;
    IconButton *m_minimapButton = nullptr;
    IconButton *m_panelButton = nullptr;
    IconButton *m_recognitionButton = nullptr;
    IconButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace markora
