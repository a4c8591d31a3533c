#pragma once

#include "main/app_export.h"

#include "models/enums.h"

#include <QRgb>
#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;

namespace markora {

// The strip that restyles a multi-selection of balloons: shape, fill colour, size and opacity,
// delete and clear. It reports the user's choices; the viewer applies them to the selection.
// The size and opacity controls keep their values while the strip stays shown and start again
// at 1.0 and 100 % each time it is shown anew. Its size hint is the width of all controls;
// given less, it scrolls sideways.
class MARKORA_APP_EXPORT BulkActionBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BulkActionBar)

public:
    static constexpr QRgb background = 0xFF1A1A2E;
    static constexpr double minScale = 0.5;
    static constexpr double maxScale = 3.0;
    static constexpr double minOpacity = 0.1;
    static constexpr double maxOpacity = 1.0;
    static constexpr int barHeight = 56;

    explicit BulkActionBar(QWidget *parent = nullptr);

    void setSelectedCount(int count);
    int selectedCount() const { return m_count; }
    double scaleValue() const { return m_scale; }
    double opacityValue() const { return m_opacity; }
    // Back to 1.0 and 100 %.
    void resetValues();

    void setVisible(bool visible) override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void shapeChosen(BalloonShape shape);
    void colorChosen(QRgb color);
    void scaleChosen(double scale);
    void opacityChosen(double opacity);
    void deleteRequested();
    void clearRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyScale(double value);
    void applyOpacity(double value);
    void showScale();
    void showOpacity();
    void submitScaleField();
    void submitOpacityField();

    int m_count = 0;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    QWidget *m_content = nullptr;
    QLabel *m_countLabel = nullptr;
    QSlider *m_scaleSlider = nullptr;
    QLineEdit *m_scaleField = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QLineEdit *m_opacityField = nullptr;
};

} // namespace markora
