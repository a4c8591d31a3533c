#pragma once

#include "main/app_export.h"

#include "models/enums.h"

#include <QAbstractButton>

namespace markora {

// A tile of the shape panel: the shape's outline as the canvas draws it over its name in lower
// case; the balloon's own shape is highlighted.
class MARKORA_APP_EXPORT ShapeTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShapeTile)

public:
    explicit ShapeTile(BalloonShape shape, QWidget *parent = nullptr);

    BalloonShape shape() const { return m_shape; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    QSize sizeHint() const override { return {52, 58}; }
    QSize minimumSizeHint() const override { return {40, 58}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BalloonShape m_shape;
    bool m_current = false;
};

} // namespace markora
