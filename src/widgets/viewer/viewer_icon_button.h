#pragma once

#include "main/app_export.h"

#include "models/enums.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <optional>

namespace markora {

// The square icon buttons of the viewer's floating controls (tool bar, page navigator, bulk
// bar, minimap). An active button is tinted in its accent: a faint fill, a border and the icon
// in the accent colour. A disabled button is greyed and ignores clicks. The icon is a Material
// icon by name, or a balloon shape drawn as the canvas draws it.
class MARKORA_APP_EXPORT ViewerIconButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerIconButton)

public:
    ViewerIconButton(
        const QString &icon, const QString &tooltip, int size, QWidget *parent = nullptr);

    void setIconName(const QString &icon);
    QString iconName() const { return m_icon; }
    void setShape(BalloonShape shape);
    void setIconSize(qreal size);
    void setIconColor(const QColor &color);
    void setAccent(const QColor &accent);
    QColor accent() const { return m_accent; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // A solid background, for buttons that stand out from the bar (delete).
    void setFill(const QColor &fill);
    void setRadius(qreal radius);

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    std::optional<BalloonShape> m_shape;
    int m_size;
    qreal m_iconSize;
    QColor m_iconColor = QColor::fromRgba(0xFFB8C0D4);
    QColor m_accent = QColor::fromRgba(0xFF0284C7);
    QColor m_fill;
    qreal m_radius = 10.0;
    bool m_active = false;
};

} // namespace markora
