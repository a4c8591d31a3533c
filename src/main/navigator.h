#pragma once

#include "main/app_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace markora {

enum class Transition {
    none,
    fade, // 600 ms cross-fade, used when the splash hands over
    standard, // the platform's page transition
};

// The stack of screens. The top screen fills the navigator; pushing shows a new screen over
// the current one, popping returns to the one below and deletes the popped screen.
class MARKORA_APP_EXPORT Navigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    explicit Navigator(QWidget *parent = nullptr);

    void push(QWidget *screen, Transition transition = Transition::standard);
    // Pops the top screen; the root screen is never popped. Returns whether a screen was popped.
    bool pop();
    void replace(QWidget *screen, Transition transition = Transition::fade);

    // Deletes every screen at once (not later): what they refer to may go right after.
    void clear();

    QWidget *top() const;
    QWidget *root() const { return m_stack.isEmpty() ? nullptr : m_stack.constFirst().data(); }
    int depth() const { return int(m_stack.size()); }
    bool canPop() const { return m_stack.size() > 1; }

Q_SIGNALS:
    void topChanged(QWidget *screen);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void present(QWidget *screen, QWidget *previous, Transition transition);

    QList<QPointer<QWidget>> m_stack;
};

} // namespace markora
