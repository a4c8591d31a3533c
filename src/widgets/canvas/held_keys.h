#pragma once

#include <QObject>

namespace markora {

// Keys held down anywhere in the application, for gestures that change while a key is held
// (Space turns a primary-button drag into a pan). Watches every key event once installed.
class HeldKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeldKeys)

public:
    // Installs the watcher on the running application on first use.
    static HeldKeys &instance();

    bool isSpaceHeld() const { return m_space; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HeldKeys(QObject *parent);

    bool m_space = false;
};

} // namespace markora
