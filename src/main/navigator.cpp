/*
 * Holds a stack of guarded screen pointers, and the last entry is shown filling the navigator.
 * push, pop and replace change the stack first and then present the arriving screen, which emits
 * topChanged. Screens that leave by pop or replace are deleted later, while clear deletes them at
 * once, topmost first.
 */
#include "main/navigator.h"

#include "widgets/fade_cover.h"

#include <utility>

namespace markora {

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
}

QWidget *Navigator::top() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.constLast().data();
}

void Navigator::present(QWidget *screen, QWidget *previous, Transition transition)
{
    if (previous && transition != Transition::none && isVisible()) {
        // A fade runs 600 ms with no slide, and standard runs 280 ms with a 0.08 slide; the cover
        // holds the old screen's snapshot over the new one.
        const int duration = transition == Transition::fade ? 600 : 280;
        const qreal slide = transition == Transition::standard ? 0.08 : 0.0;
        new FadeCover(this, previous->grab(), duration, slide);
    }
    screen->setParent(this);
    screen->setGeometry(rect());
    screen->show();
    // Lowered below its siblings so that a fade cover just made stays drawn above it.
    screen->lower();
    if (previous)
        previous->hide();
    screen->setFocus();
    Q_EMIT topChanged(screen);
}

void Navigator::push(QWidget *screen, Transition transition)
{
    QWidget *previous = top();
    m_stack.append(screen);
    present(screen, previous, transition);
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    // Guarded, because the leaving screen may already be gone; it is only scheduled for deletion
    // if it still exists.
    QPointer<QWidget> leaving = m_stack.takeLast();
    QWidget *arriving = top();
    if (arriving)
        present(arriving, leaving, Transition::standard);
    if (leaving)
        leaving->deleteLater();
    return true;
}

void Navigator::replace(QWidget *screen, Transition transition)
{
    QPointer<QWidget> leaving = m_stack.isEmpty() ? nullptr : m_stack.takeLast();
    m_stack.append(screen);
    present(screen, leaving, transition);
    if (leaving)
        leaving->deleteLater();
}

void Navigator::clear()
{
    const QList<QPointer<QWidget>> screens = std::exchange(m_stack, {});
    // Reverse order deletes the topmost screen first, down to the root.
    for (auto it = screens.crbegin(); it != screens.crend(); ++it)
        delete it->data();
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const auto &screen : std::as_const(m_stack)) {
        if (screen)
            screen->setGeometry(rect());
    }
}

} // namespace markora
