#pragma once

#include "main/app_export.h"

#include "models/balloon.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace markora {

class NumberBox;

// The side panel that places the selected balloon precisely: the size of its region with an
// aspect lock, its position with a nudge pad, its leader offset and its rotation. Lengths are
// canvas units shown as integers. Every change builds a changed copy of the balloon and
// reports it; the viewer stores it and hands the panel the new version.
class MARKORA_APP_EXPORT PositionPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PositionPanel)

public:
    static constexpr int minWidth = 10;
    static constexpr int maxWidth = 800;
    static constexpr int minHeight = 10;
    static constexpr int maxHeight = 600;
    // What a balloon without a region shows: 60 x 27 canvas units.
    static constexpr double defaultRectWidth = 0.05;
    static constexpr double defaultRectHeight = 0.03;
    static constexpr std::array<int, 4> nudgeSteps {1, 2, 5, 10};
    static constexpr double leaderPresetOffset = 40.0;
    static constexpr double rotationStep = 15.0;

    explicit PositionPanel(QWidget *parent = nullptr);

    void setBalloon(const std::optional<Balloon> &balloon);
    const std::optional<Balloon> &balloon() const { return m_balloon; }

    int nudgeStep() const { return m_step; }
    void setNudgeStep(int step);
    bool isAspectLocked() const { return m_locked; }
    void setAspectLocked(bool locked);

    // The region's size as shown, in canvas units.
    static int shownWidth(const Balloon &balloon);
    static int shownHeight(const Balloon &balloon);
    // "96×27 px" for a balloon with a region, else "Freeform anchor".
    static QString sizeCaption(const Balloon &balloon);
    // An angle brought into 0…360 (360 itself is 0).
    static double wrapDegrees(double degrees);

    // The changes, each on the given balloon.
    Balloon withWidth(const Balloon &balloon, int width) const;
    Balloon withHeight(const Balloon &balloon, int height) const;
    static Balloon scaledBy(const Balloon &balloon, double factor);
    static Balloon squared(const Balloon &balloon);
    Balloon nudged(const Balloon &balloon, int dx, int dy) const;

Q_SIGNALS:
    void balloonChanged(const Balloon &changed);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildDimensions();
    QWidget *buildPosition();
    QWidget *buildLeader();
    QWidget *buildRotation();
    void refresh();
    void refreshLock();
    void refreshStepChip();
    void change(const std::function<Balloon(const Balloon &)> &build);
    void applyTheme();

    std::optional<Balloon> m_balloon;
    int m_step = 2;
    bool m_locked = false;

    QWidget *m_content = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_caption = nullptr;
    NumberBox *m_width = nullptr;
    NumberBox *m_height = nullptr;
    QToolButton *m_lock = nullptr;
    QToolButton *m_stepChip = nullptr;
    NumberBox *m_x = nullptr;
    NumberBox *m_y = nullptr;
    std::array<QToolButton *, 4> m_pad {};
    QLabel *m_target = nullptr;
    std::array<QPushButton *, 4> m_leaderPresets {};
    NumberBox *m_dx = nullptr;
    NumberBox *m_dy = nullptr;
    NumberBox *m_rotation = nullptr;
    std::array<QPushButton *, 4> m_anglePresets {};
};

} // namespace markora
