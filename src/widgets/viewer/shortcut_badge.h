#pragma once

#include <QAbstractButton>

namespace markora {

// The badge of one action in the shortcuts dialog. It shows the binding; clicked, the dialog
// turns it into the recording badge, which takes the keyboard focus and reports the next
// combination pressed: Escape cancels, a modifier pressed alone is ignored, and Alt is never
// part of a combination. While recording it keeps every key to itself, so Tab, Enter and the
// application's own shortcuts can be recorded too.
class ShortcutBadge final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutBadge)

public:
    static constexpr QRgb recordingColor = 0xFFFF9800;

    explicit ShortcutBadge(QWidget *parent = nullptr);

    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void combinationPressed(int key, bool ctrl, bool shift);
    void recordingCancelled();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_recording = false;
};

} // namespace markora
