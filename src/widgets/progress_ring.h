#pragma once

#include "main/app_export.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace markora {

// A small spinning ring for work in progress (inside a button, in a title bar).
class MARKORA_APP_EXPORT ProgressRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressRing)

public:
    explicit ProgressRing(int size = 20, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    int m_angle = 0;
    std::optional<QColor> m_color;
    QTimer m_timer;
};

} // namespace markora
