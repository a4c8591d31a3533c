/*
 * Implements the badge that shows a key binding and, while recording, captures the next key
 * combination. setRecording switches the mode, resizes the badge and gives it the focus. In that
 * mode event() routes every key press to keyPressEvent, which reports Escape as a cancel and any
 * other non-modifier key with its Ctrl and Shift state. Painting and sizeHint both follow the same
 * flag.
 */
#include "widgets/viewer/shortcut_badge.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

const QString kRecordingText = u"Press keys..."_s;

// Modifier keys alone are skipped, so recording waits for the key they combine with.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

QFont badgeFont()
{
    return AppFonts::inter(12, QFont::DemiBold);
}

} // namespace

ShortcutBadge::ShortcutBadge(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void ShortcutBadge::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    // Assistive tools get the recording prompt only while recording.
    setAccessibleDescription(recording ? kRecordingText : QString());
    // sizeHint depends on m_recording, so the layout must be told the size changed.
    updateGeometry();
    update();
    // The badge needs the focus for key events to reach it.
    if (recording)
        setFocus(Qt::OtherFocusReason);
}

QSize ShortcutBadge::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    const double textWidth = metrics.horizontalAdvance(m_recording ? kRecordingText : text());
    const double extra = m_recording ? 14.0 : 0.0; // the dot
    // Text width, plus the 14-pixel dot while recording, plus 22 of padding, rounded up: text 40.3
    // wide gives 63 when not recording.
    return {int(std::ceil(textWidth + extra + 22.0)), 28};
}

bool ShortcutBadge::event(QEvent *event)
{
    if (m_recording) {
        // Claim every key before shortcuts and focus navigation see it.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing
            // a matching shortcut.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Calling keyPressEvent directly skips QWidget::event's handling of Tab and Backtab as
            // focus moves.
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void ShortcutBadge::keyPressEvent(QKeyEvent *event)
{
    if (!m_recording) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        Q_EMIT recordingCancelled();
        return;
    }
    // Key 0 and Key_unknown carry no usable key, so they are ignored like a lone modifier.
    if (isModifierKey(key) || key == 0 || key == Qt::Key_unknown)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Only Ctrl and Shift are passed on; Alt or Meta held with the key is dropped.
    Q_EMIT combinationPressed(
        key, modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier));
}

void ShortcutBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setFont(badgeFont());

    if (m_recording) {
        const QColor orange = QColor::fromRgba(recordingColor);
        QColor fill = orange;
        fill.setAlphaF(0.16f);
        p.setBrush(fill);
        p.setPen(QPen(orange, 1.5));
        p.drawRoundedRect(box, 7, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(orange);
        p.drawEllipse(QPointF(box.left() + 13, box.center().y()), 3.5, 3.5);
        // The orange text is darkened on light themes.
        p.setPen(theme.isDark ? orange : orange.darker(135));
        p.drawText(box.adjusted(22, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, kRecordingText);
        return;
    }
    const QColor ink = theme.primary;
    QColor fill = ink;
    fill.setAlphaF(underMouse() ? 0.20f : 0.10f);
    QColor edge = ink;
    // The edge is stronger while the badge has the focus.
    edge.setAlphaF(hasFocus() ? 0.9f : 0.4f);
    p.setBrush(fill);
    p.setPen(QPen(edge, 1.0));
    p.drawRoundedRect(box, 7, 7);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text());
}

} // namespace markora
