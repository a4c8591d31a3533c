#pragma once

#include <QPixmap>
#include <QWidget>

namespace markora {

// A picture of what was on screen, fading out (and optionally sliding away) over what replaced
// it; it deletes itself when done. Used for screen transitions and the theme cross-fade.
class FadeCover final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FadeCover)

public:
    FadeCover(QWidget *parent, QPixmap picture, int durationMs, qreal slide = 0.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    qreal m_slide;
    qreal m_progress = 0.0;
};

} // namespace markora
