#pragma once

#include "main/app_export.h"

#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace markora {

struct AppTheme;

// The animated engineering drawing behind the splash, projects and project detail screens:
// a grid with crosses, a turbine and three meshing gears turning once per 40 s, and drifting
// bubbles. The static grid is cached; each frame repaints only what moves.
class MARKORA_APP_EXPORT GridBackground final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridBackground)

public:
    static constexpr int kGearPeriodMs = 40000;

    explicit GridBackground(QWidget *child = nullptr,
        std::optional<QColor> background = std::nullopt, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // Freezes the animation at a time (screenshots, benchmarks); a negative time resumes it.
    void setAnimationTime(qint64 ms);
    qint64 animationTime() const;

    // Paints the frame at the given time inside region (the painter is clipped to it); the
    // benchmark calls it directly.
    void paintFrame(QPainter &painter, const QRegion &region, qint64 timeMs);

    // What changes between two frames at time timeMs: gears, turbine and bubbles.
    QRegion movingRegion(qint64 timeMs) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Colors
    {
        QColor background, minor, major, gears, accentA, accentB;
    };
    Colors colors() const;
    void rebuildStatic();
    void tick();
    QPointF gearCentre(int index) const;

    QWidget *m_child = nullptr;
    std::optional<QColor> m_background;
    QPixmap m_static;
    qint64 m_startedAt = 0;
    qint64 m_frozenAt = -1;
    QTimer m_frameTimer;
};

} // namespace markora
