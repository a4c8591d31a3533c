#pragma once

#include "main/app_export.h"

#include "models/balloon.h"

#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QSlider;

namespace markora {

class CollapsibleSection;
class PaletteSwatch;
class ShapeTile;
class SliderGesture;

// The side panel that restyles the selected balloon: its shape, its marker colour, its bubble
// scale and the alpha of its colour. Every change builds a changed copy of the balloon and
// reports it; the viewer stores it and hands the panel the new version. The sliders report
// every movement and mark each gesture, so that the viewer can make one undo step of it.
class MARKORA_APP_EXPORT ShapeColorPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShapeColorPanel)

public:
    static constexpr double minScale = 0.5;
    static constexpr double maxScale = 3.0;
    static constexpr int scaleSteps = 25;
    static constexpr double minAlpha = 0.1;
    static constexpr double maxAlpha = 1.0;
    static constexpr int alphaSteps = 18;

    explicit ShapeColorPanel(QWidget *parent = nullptr);

    // The balloon as the list holds it now, or none (the panel then shows nothing to edit).
    void setBalloon(const std::optional<Balloon> &balloon);
    const std::optional<Balloon> &balloon() const { return m_balloon; }

    QSlider *scaleSlider() const { return m_scaleSlider; }
    QSlider *alphaSlider() const { return m_alphaSlider; }
    QLabel *scaleLabel() const { return m_scaleLabel; }
    QLabel *alphaLabel() const { return m_alphaLabel; }

Q_SIGNALS:
    void balloonChanged(const Balloon &changed);
    void gestureStarted();
    void gestureFinished();

private:
    void refresh();
    void report(const Balloon &changed);
    void applyTheme();

    std::optional<Balloon> m_balloon;
    QWidget *m_content = nullptr;
    std::array<ShapeTile *, 4> m_shapeTiles {};
    std::array<PaletteSwatch *, 8> m_swatches {};
    QSlider *m_scaleSlider = nullptr;
    QLabel *m_scaleLabel = nullptr;
    QSlider *m_alphaSlider = nullptr;
    QLabel *m_alphaLabel = nullptr;
    SliderGesture *m_scaleGesture = nullptr;
    SliderGesture *m_alphaGesture = nullptr;
};

} // namespace markora
