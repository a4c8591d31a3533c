#pragma once

#include "main/app_export.h"

#include "providers/viewer_state.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace markora {

class LayerSwitchRow;
class ShapeCard;
class ViewerNotifier;

// The "Layers" tab of the viewer's right panel: the layer switches, the leader-line switch,
// the minimap switch and the placement shape. The switches show what the viewer passes in
// and report taps; the shape cards follow the viewer state and set the shape themselves.
class MARKORA_APP_EXPORT LayerPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayerPanel)

public:
    explicit LayerPanel(ViewerNotifier &viewer, QWidget *parent = nullptr);

    void setLayerShown(LayerType layer, bool shown);
    void setLeaderLinesShown(bool shown);
    void setMinimapShown(bool shown);
    void setResultColoursShown(bool shown);

Q_SIGNALS:
    void layerToggled(LayerType layer);
    void leaderLinesToggled();
    void minimapToggled();
    void resultColoursToggled();

private:
    void refreshShape();
    void chooseShape(const ShapeCard *card);

    ViewerNotifier &m_viewer;
    LayerSwitchRow *m_minimap = nullptr;
    LayerSwitchRow *m_balloons = nullptr;
    LayerSwitchRow *m_annotations = nullptr;
    LayerSwitchRow *m_dimensions = nullptr;
    LayerSwitchRow *m_leaderLines = nullptr;
    LayerSwitchRow *m_resultColours = nullptr;
    QLabel *m_leaderNote = nullptr;
    std::vector<ShapeCard *> m_cards;
};

} // namespace markora
