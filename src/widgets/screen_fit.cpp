#include "widgets/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

namespace markora {

namespace {

// The frame a window manager typically adds (a title bar and thin borders), for a window that
// has not been shown yet and so has no frame to measure.
constexpr QMargins typicalFrame(4, 32, 4, 4);

QMargins frameOf(const QWidget *window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (const QWindow *handle = window->windowHandle(); handle && handle->isVisible()) {
        const QMargins measured = handle->frameMargins();
        if (!measured.isNull())
            return measured;
    }
    return typicalFrame;
}

// Qt's scroll area asks for at most 24 lines of text in height, which would cut a taller body
// even on a large screen; this one asks for all of it and gives up height only under pressure.
class WholeContentScrollArea final : public QScrollArea
{
public:
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }

    QSize minimumSizeHint() const override
    {
        // Never narrower than the content and its scroll bar; as short as a few lines.
        const int width = widget() ? widget()->minimumSizeHint().width() : 0;
        return {width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
            4 * fontMetrics().height()};
    }
};

} // namespace

ScreenFit::ScreenFit(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

void ScreenFit::install(QWidget *window)
{
    if (!window->findChild<ScreenFit *>(QString(), Qt::FindDirectChildrenOnly))
        new ScreenFit(window);
}

QRect ScreenFit::fitted(
    const QRect &wanted, const QSize &minimum, const QMargins &frame, const QRect &available)
{
    const QRect inside = available.marginsRemoved(frame);
    const QSize size = wanted.size().boundedTo(inside.size()).expandedTo(minimum);
    QRect result(wanted.topLeft(), size);
    // Right and bottom first, so that a window larger than the area keeps its top left corner
    // (and with it the title bar) on the screen.
    if (result.right() > inside.right())
        result.moveRight(inside.right());
    if (result.bottom() > inside.bottom())
        result.moveBottom(inside.bottom());
    if (result.left() < inside.left())
        result.moveLeft(inside.left());
    if (result.top() < inside.top())
        result.moveTop(inside.top());
    return result;
}

QScreen *ScreenFit::screenOf(const QWidget *window)
{
    if (const QWidget *parent = window->parentWidget())
        return parent->window()->screen();
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

QScrollArea *ScreenFit::scrolling(QWidget *content)
{
    auto *area = new WholeContentScrollArea;
    area->setObjectName(QStringLiteral("screenFitScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea#screenFitScroll, QScrollArea#screenFitScroll"
                                       " > QWidget > QWidget { background: transparent; }"));
    area->setWidget(content);
    return area;
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && !m_fitting) {
        // Before the first paint the dialog still centres itself over its parent, on the size
        // fitted here to the parent's screen; later growth (a dialog sizing itself to its
        // content) stays within the screen the dialog is on by then.
        if (event->type() == QEvent::Show && !event->spontaneous())
            fit(screenOf(m_window), false);
        else if (event->type() == QEvent::Resize && m_window->isVisible())
            fit(m_window->screen(), true);
    }
    return QObject::eventFilter(watched, event);
}

void ScreenFit::fit(const QScreen *screen, bool move)
{
    if (!screen)
        return;
    const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
    const QMargins frame = frameOf(m_window);
    QRect wanted = m_window->geometry();
    // A window that did not choose its size has Qt's guess, at most two thirds of the screen,
    // which would make a body that scrolls needlessly short: it asks for its whole content.
    if (!move && !m_window->testAttribute(Qt::WA_Resized))
        wanted.setSize(m_window->sizeHint().expandedTo(minimum));
    const QRect target = fitted(wanted, minimum, frame, screen->availableGeometry());
    m_fitting = true;
    if (target.size() != m_window->size())
        m_window->resize(target.size());
    // move() places the frame, geometry() is the inside.
    if (move && target.topLeft() != m_window->geometry().topLeft())
        m_window->move(target.topLeft() - QPoint(frame.left(), frame.top()));
    m_fitting = false;
}

} // namespace markora
