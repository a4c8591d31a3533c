#pragma once

#include "main/app_export.h"

#include <QAbstractButton>
#include <QRgb>

namespace markora {

// One round colour swatch of the placement palette. The current colour is ringed in white
// with a check mark.
class MARKORA_APP_EXPORT PaletteSwatch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaletteSwatch)

public:
    PaletteSwatch(QRgb color, int diameter, const QString &tooltip, QWidget *parent = nullptr);

    QRgb color() const { return m_color; }
    void setColor(QRgb color);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    // On a light surface a hairline keeps the white swatch and the white ring visible.
    void setOnLightSurface(bool light);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRgb m_color;
    int m_diameter;
    bool m_current = false;
    bool m_onLight = false;
};

} // namespace markora
