#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QAbstractSlider;

namespace markora {

// Groups a slider's movements into gestures, so that each gesture can be one undo step: from
// the press of the pointer to its release, or a run of wheel or key steps that ends after a
// pause of 500 ms. The slider reports every value as usual; started() comes before the first
// value of a gesture and finished() after its last.
class SliderGesture final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SliderGesture)

public:
    static constexpr std::chrono::milliseconds runPause {500};

    // Watches the slider; owned by it.
    explicit SliderGesture(QAbstractSlider *slider);
    ~SliderGesture() override;

    bool isActive() const { return m_active; }
    // Ends a running gesture at once (the slider is about to show another balloon).
    void finish();

Q_SIGNALS:
    void started();
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin();

    bool m_active = false;
    bool m_pressed = false;
    QTimer m_pause;
};

} // namespace markora
