/*
 * Shows the hint pill for the active tool and, in the scan tool, a lock button. textFor maps a
 * tool to its text or to none. showFor uses it to hide the pill, or to set the text, fill colour
 * and the lock's icon and tooltip, then resizes to fit. The lock only forwards its click as
 * lockToggled; its icon changes at the next showFor, from the continuousScan passed in.
 */
#include "widgets/viewer/tool_hint.h"

#include "widgets/app_fonts.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace markora {

std::optional<QString> ToolHint::textFor(ToolMode tool, bool recognitionWithKey)
{
    switch (tool) {
    case ToolMode::addBalloon:
        // With recognitionWithKey the balloon tool asks for a rectangle to recognise; without it,
        // placement is manual.
        return recognitionWithKey
            ? QStringLiteral("DRAG RECTANGLE — AI will auto-detect dimensions")
            : QStringLiteral("MANUAL MODE: Tap or Drag to place Balloon");
    case ToolMode::scanRegion:
        return QStringLiteral("DRAG a rectangle over the dimension zone — AI scans that region");
    case ToolMode::annotateText:
        return QStringLiteral("TAP anywhere to place text");
    case ToolMode::annotateArrow:
        return QStringLiteral("DRAG to draw an arrow");
    case ToolMode::annotateHighlight:
        return QStringLiteral("DRAG to highlight an area");
    case ToolMode::annotateRect:
        return QStringLiteral("DRAG to draw a rectangle");
    // Select and pan fall through to none, which hides the pill.
    case ToolMode::select:
    case ToolMode::pan:
        break;
    }
    return std::nullopt;
}

ToolHint::ToolHint(QWidget *parent)
    : QWidget(parent)
    , m_fill(QColor::fromRgba(darkPill))
{
    setObjectName(QStringLiteral("toolHint"));
    // The widget does not fill its rectangle, so only the rounded pill painted below shows.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(6);
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("toolHintText"));
    // Plain text keeps the hint strings from being read as rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(AppFonts::inter(11, QFont::Bold));
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(m_label);
    m_lock = new IconButton(QStringLiteral("lock_open"), QString());
    m_lock->setObjectName(QStringLiteral("continuousScanLock"));
    m_lock->setFixedSize(24, 24);
    m_lock->setIconColor(Qt::white);
    m_lock->setFocusPolicy(Qt::NoFocus);
    connect(m_lock, &IconButton::clicked, this, &ToolHint::lockToggled);
    row->addWidget(m_lock);
}

void ToolHint::showFor(ToolMode tool, bool recognitionWithKey, bool continuousScan)
{
    const std::optional<QString> hint = textFor(tool, recognitionWithKey);
    if (!hint) {
        setVisible(false);
        return;
    }
    const bool scan = tool == ToolMode::scanRegion;
    m_label->setText(*hint);
    m_fill = QColor::fromRgba(scan ? scanPill : darkPill);
    m_lock->setVisible(scan);
    if (scan) {
        m_lock->setIcon(continuousScan ? QStringLiteral("lock") : QStringLiteral("lock_open"));
        m_lock->setToolTip(continuousScan
                ? QStringLiteral("Exit continuous scan (ESC)")
                : QStringLiteral("Lock — stay in scan mode after each region"));
    }
    // The right margin shrinks to 8 beside the lock; without the lock it is 14, like the left.
    layout()->setContentsMargins(14, 6, scan ? 8 : 14, 6);
    // Resizes to fit the new text and the lock's visibility.
    adjustSize();
    setVisible(true);
    // The fill may change with no change of size, so a repaint is requested.
    update();
}

QString ToolHint::text() const
{
    return m_label->text();
}

void ToolHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives fully round ends: a 30-pixel pill is 29 high after the
    // inset, so its radius is 14.5.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

} // namespace markora
