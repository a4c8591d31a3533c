#pragma once

#include "main/app_export.h"

#include "main/app_context.h"
#include "services/update/version_check_result.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QSvgRenderer;

namespace markora {

class GridBackground;

// The first screen: an animated introduction on three clocks (a 3500 ms master timeline that
// runs once, a 2 s pulse and a 1800 ms scan). It leaves once 3800 ms have passed and the update
// check has answered, for the projects screen or, when the update is forced, the force-update
// screen.
class MARKORA_APP_EXPORT SplashScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplashScreen)

public:
    static constexpr int kTimelineMs = 3500;
    static constexpr int kPulseMs = 2000;
    static constexpr int kScanMs = 1800;
    static constexpr int kMinimumShowMs = 3800;

    explicit SplashScreen(AppContext context, QWidget *parent = nullptr);
    ~SplashScreen() override;

    // Freezes every clock at a time since start (screenshots); negative resumes.
    void setAnimationTime(qint64 ms);
    qint64 animationTime() const;

    // The percentage the progress label shows at a master-timeline fraction.
    static int progressPercent(qreal timelineFraction);

Q_SIGNALS:
    void finished(const markora::VersionCheckResult &result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void maybeLeave();
    void paintSplash(QPainter &painter, const QSize &area);

    AppContext m_context;
    GridBackground *m_background = nullptr;
    QWidget *m_canvas = nullptr;
    QSvgRenderer *m_logo = nullptr;
    QPixmap m_logoPixmap;
    qint64 m_startedAt = 0;
    qint64 m_frozenAt = -1;
    QTimer m_frameTimer;
    bool m_waited = false;
    std::optional<VersionCheckResult> m_result;
};

} // namespace markora
