#pragma once

#include "main/app_export.h"

#include "providers/viewer_state.h"

#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <utility>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace markora {

class PaletteSwatch;
class ViewerIconButton;
class ViewerPopover;

// What the recognition menu of the tool bar offers.
enum class RecognitionChoice { scanRegion, fullPage };

// The vertical tool bar at the left of the drawing viewer: the pointer and annotation tools,
// the recognition menu (only while recognition is switched on), undo and redo, and the
// placement colour. It keeps no state of its own: the viewer passes in what it shows and
// receives the user's choices through the signals.
class MARKORA_APP_EXPORT DrawingToolbar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawingToolbar)

public:
    static constexpr int barWidth = 52;
    static constexpr int buttonSize = 44;
    static constexpr QRgb background = 0xFF1A1A2E;
    static constexpr QRgb balloonAccent = 0xFF00D4FF;
    static constexpr QRgb toolAccent = 0xFF0284C7;
    static constexpr QRgb recognitionAccent = 0xFFA855F7;
    static constexpr int scrollArrowHeight = 20;
    static constexpr int scrollStep = 48;
    static constexpr int columnBottomMargin = 12;

    explicit DrawingToolbar(QWidget *parent = nullptr);

    void setActiveTool(ToolMode tool);
    ToolMode activeTool() const { return m_activeTool; }
    // Undo and redo are greyed and do nothing while there is nothing to undo or redo.
    void setUndoAvailable(bool available);
    void setRedoAvailable(bool available);
    void setPlacementColor(QRgb color);
    QRgb placementColor() const { return m_color; }
    // The recognition button and its menu exist only while recognition is switched on.
    void setRecognitionEnabled(bool enabled);
    bool isRecognitionEnabled() const { return m_recognitionEnabled; }

    // Names a control's key in its tooltip ("Select (V)"); an empty key leaves the bare name.
    void setToolShortcut(ToolMode tool, const QString &key);
    void setHistoryShortcuts(const QString &undo, const QString &redo);

    // The recognition menu or the colour panel while one is open.
    ViewerPopover *openPopover() const;

    QSize sizeHint() const override { return {barWidth, 560}; }

Q_SIGNALS:
    void toolChosen(ToolMode tool);
    void colorChosen(QRgb color);
    void recognitionChosen(RecognitionChoice choice);
    void undoRequested();
    void redoRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ViewerIconButton *addTool(QVBoxLayout *column, ToolMode tool, const QString &icon,
        const QString &name, const QString &objectName);
    void addDivider(QVBoxLayout *column);
    void showRecognitionMenu();
    void showColorPanel();
    void showPopover(QWidget *anchor, QWidget *content);
    void closePopover();
    void refreshTools();
    void refreshScrollArrows();

    ToolMode m_activeTool = ToolMode::select;
    QRgb m_color = ViewerState::defaultColor;
    bool m_recognitionEnabled = true;
    std::vector<std::pair<ToolMode, ViewerIconButton *>> m_tools;
    ViewerIconButton *m_recognition = nullptr;
    ViewerIconButton *m_undo = nullptr;
    ViewerIconButton *m_redo = nullptr;
    PaletteSwatch *m_colorButton = nullptr;
    QPointer<ViewerPopover> m_popover;
    QScrollArea *m_scroll = nullptr;
    ViewerIconButton *m_scrollUp = nullptr;
    ViewerIconButton *m_scrollDown = nullptr;
};

} // namespace markora
