#pragma once

#include "main/app_export.h"

#include "models/enums.h"

#include <QAbstractButton>
#include <QString>

namespace markora {

// One card of the layers panel's shape grid: the shape, its name and what it is used for.
// The card of the placement shape is highlighted with a check mark.
class MARKORA_APP_EXPORT ShapeCard final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShapeCard)

public:
    static constexpr QRgb highlight = 0xFF00D4FF;

    ShapeCard(BalloonShape shape, const QString &description, QWidget *parent = nullptr);

    BalloonShape shape() const { return m_shape; }
    QString description() const { return m_description; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override { return {220, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BalloonShape m_shape;
    QString m_description;
    bool m_selected = false;
};

} // namespace markora
