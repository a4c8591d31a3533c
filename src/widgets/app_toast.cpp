/*
 * Shows one short message card at a time, either on a window's overlay layer or on an open dialog.
 * The card animates in and out, and clicks on it run its action buttons or dismiss it. AppToast's
 * static calls choose the host widget, remove whatever card sits in the process-wide slot, create
 * a ToastCard and start a timer that dismisses it after its duration. ToastCard sizes itself from
 * its text and actions and positions itself from a progress value between 0 and 1, which drives
 * both the drop-in offset and the opacity. It follows its host's resizes through an event filter,
 * and its exit plays the progress back to 0 before clearing the slot and deleting the card.
 */
#include "widgets/app_toast.h"

#include "common/timeline.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <utility>

namespace markora {

namespace {

// A function-local static, so the slot exists on first use. QPointer becomes null when the card is
// deleted, so the slot never hands out a destroyed card.
QPointer<ToastCard> &slot()
{
    static QPointer<ToastCard> current;
    return current;
}

// Name of the dynamic property that setOverlayLayer sets and findOverlayLayer looks for.
const char *const kOverlayProperty = "markoraToastOverlay";

// Takes the colour by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// A toast is never hidden behind a dialog: one raised from inside an open dialog shows on that
// dialog, and one raised while a modal dialog covers the context's window (the PDF studio
// during its save) shows on the modal dialog.
QWidget *openDialogOver(QWidget *context)
{
    QWidget *window = context->window();
    // The context already lives in a dialog that is showing, so the toast goes on that dialog
    // itself.
    if (qobject_cast<QDialog *>(window) && window->isVisible())
        return window;
    QWidget *modal = QApplication::activeModalWidget();
    // Only a visible QDialog other than the context's own window counts. Any other modal widget
    // yields null, and the caller falls back to the overlay layer.
    if (!modal || modal == window || !qobject_cast<QDialog *>(modal) || !modal->isVisible())
        return nullptr;
    // Walks the modal dialog's parent chain. The modal is chosen only when one of its owners sits
    // in the context's window, so a modal belonging to another top-level window does not take the
    // toast.
    for (QWidget *owner = modal->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner->window() == window)
            return modal;
    }
    return nullptr;
}

// The card's top edge rests 24 px below the host's top. Each side keeps 16 px, and the width is
// first clamped to 260..480 px.
constexpr int kTopOffset = 24;
constexpr int kSideMargin = 16;
constexpr int kMinWidth = 260;
constexpr int kMaxWidth = 480;

} // namespace

// Fields in order: gradient start, middle and end, then icon, text and glow colours, then the
// default icon name. A value outside the switch falls through to a default-constructed style.
ToastStyle ToastStyle::of(ToastType type)
{
    const auto c = [](QRgb v) { return QColor::fromRgba(v); };
    switch (type) {
    case ToastType::golden:
        return {c(0xFF2A1C04), c(0xFF422C0A), c(0xFF1E1303), c(0xFFFFD700), c(0xFFFFF7D6),
            withAlpha(c(0xFFD4AF37), 0.35), QStringLiteral("auto_awesome")};
    case ToastType::success:
        return {c(0xFF062817), c(0xFF0F472A), c(0xFF04180E), c(0xFF4ADE80), c(0xFFF0FDF4),
            withAlpha(c(0xFF22C55E), 0.30), QStringLiteral("check_circle")};
    case ToastType::error:
        return {c(0xFF330909), c(0xFF5C1717), c(0xFF200505), c(0xFFF87171), c(0xFFFEF2F2),
            withAlpha(c(0xFFDC2626), 0.35), QStringLiteral("error")};
    case ToastType::info:
        return {c(0xFF0B1936), c(0xFF183160), c(0xFF091328), c(0xFF60A5FA), c(0xFFEFF6FF),
            withAlpha(c(0xFF3B82F6), 0.35), QStringLiteral("info")};
    }
    return {};
}

void AppToast::golden(QWidget *context, const QString &title, const QString &subtitle,
    std::optional<int> durationMs, const QString &icon)
{
    // An empty icon name falls back to the type's default icon, and an unset duration falls back
    // to kGoldenDurationMs.
    show(context, title, durationMs.value_or(kGoldenDurationMs),
        icon.isEmpty() ? ToastStyle::of(ToastType::golden).defaultIcon : icon, subtitle,
        ToastType::golden);
}

void AppToast::goldenWithAction(QWidget *context, const QString &title, const QString &subtitle,
    const QString &actionLabel, std::function<void()> action)
{
    // Shows the toast first and then attaches the action to the card now in the slot. When show
    // found no host, the slot is empty and the action is dropped.
    golden(context, title, subtitle, kActionDurationMs);
    if (ToastCard *card = current())
        card->setAction(actionLabel, std::move(action));
}

void AppToast::goldenWithActions(
    QWidget *context, const QString &title, const QString &subtitle, QList<ToastAction> actions)
{
    // Same order as goldenWithAction: the actions go onto whatever card show has just put in the
    // slot, if any.
    golden(context, title, subtitle, kActionDurationMs);
    if (ToastCard *card = current())
        card->setActions(std::move(actions));
}

void AppToast::info(QWidget *context, const QString &title, const QString &subtitle)
{
    show(context, title, kInfoDurationMs, ToastStyle::of(ToastType::info).defaultIcon, subtitle,
        ToastType::info);
}

void AppToast::error(QWidget *context, const QString &title, const QString &subtitle)
{
    show(context, title, kErrorDurationMs, ToastStyle::of(ToastType::error).defaultIcon, subtitle,
        ToastType::error);
}

void AppToast::setOverlayLayer(QWidget *layer)
{
    // Only marks the widget; the layer must not be null.
    layer->setProperty(kOverlayProperty, true);
}

QWidget *AppToast::findOverlayLayer(QWidget *context)
{
    // A dialog has no overlay of its own: its toasts go to the window it belongs to.
    for (QWidget *w = context; w; w = w->parentWidget()) {
        // Each step up checks, in this order: the widget itself, its window, then every descendant
        // of that window, returning the first marked one.
        if (w->property(kOverlayProperty).toBool())
            return w;
        if (w->window()->property(kOverlayProperty).toBool())
            return w->window();
        const QList<QWidget *> layers = w->window()->findChildren<QWidget *>();
        for (QWidget *candidate : layers) {
            if (candidate->property(kOverlayProperty).toBool())
                return candidate;
        }
        // Jumps to the window so that the loop's step continues from the window's parent. A
        // dialog's search therefore moves on to the widget that owns it, and a parentless main
        // window ends the search.
        w = w->window();
    }
    return nullptr;
}

ToastCard *AppToast::current()
{
    return slot().data();
}

void AppToast::show(QWidget *context, const QString &title, int durationMs, const QString &icon,
    const QString &subtitle, ToastType type)
{
    // The previous card goes at once, with no exit animation. deleteLater waits for the event
    // loop, so this also works when show is reached from inside the old card's own action
    // callback.
    if (ToastCard *old = slot().data()) {
        slot().clear();
        old->hide();
        old->deleteLater();
    }
    QWidget *overlay = nullptr;
    // A null context, or a context with no dialog and no overlay layer, shows nothing.
    if (context) {
        overlay = openDialogOver(context);
        if (!overlay)
            overlay = AppToast::findOverlayLayer(context);
    }
    if (!overlay)
        return;
    // The card is a child of the overlay, which therefore owns it.
    auto *card = new ToastCard(overlay, title, subtitle, icon, type, durationMs);
    slot() = card;
    card->animateIn();

    // The guard catches a card that was already replaced and deleted. The isLeaving check skips a
    // card already on its way out after a click.
    QPointer<ToastCard> guard(card);
    Timeline::current().singleShot(durationMs, card, [guard] {
        if (guard && !guard->isLeaving())
            guard->dismiss();
    });
}

ToastCard::ToastCard(QWidget *overlay, const QString &title, const QString &subtitle,
    const QString &icon, ToastType type, int durationMs)
    : QWidget(overlay)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_icon(icon)
    , m_type(type)
    , m_durationMs(durationMs)
    , m_style(ToastStyle::of(type))
{
    AppFonts::registerEmbedded();
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("appToast"));
    // The widget is kGlowMargin larger than the card on every side, so the painted shadows have
    // room.
    resize(cardSize() + QSize(2 * kGlowMargin, 2 * kGlowMargin));
    // Watches the host so the card can recentre and resize when the host resizes.
    overlay->installEventFilter(this);
    // Starts at progress 0, above its rest place and fully transparent, before it is shown.
    placeAt(0.0);
    raise();
    QWidget::show();
}

QSize ToastCard::cardSize() const
{
    const QFontMetricsF titleMetrics(AppFonts::inter(13, QFont::Bold, 0.3));
    const QFontMetricsF subMetrics(AppFonts::inter(11));
    const qreal textWidth = qMax(titleMetrics.horizontalAdvance(m_title),
        m_subtitle.isEmpty() ? 0.0 : subMetrics.horizontalAdvance(m_subtitle));
    // padding 16 | icon 20 | gap 12 | text | gap 12 | [action | gap 10] close 14 | padding 14
    const int available = parentWidget() ? parentWidget()->width() - 2 * kSideMargin : kMaxWidth;
    const qreal beside = m_actions.size() == 1 ? actionWidth(0) + 10 : 0.0;
    // Example: a 150 px title with no subtitle or action gives 16+20+12+150+12+14+14 = 238, which
    // is clamped up to 260. A 600 px title gives 688, which is clamped down to 480, and the title
    // is then elided at paint time.
    int width = qCeil(16 + 20 + 12 + textWidth + 12 + 14 + 14 + beside);
    if (actionRow())
        width = qMax(width, qCeil(16 + 20 + 12 + actionsWidth() + 14));
    width = qBound(kMinWidth, width, kMaxWidth);
    // A host narrower than the card plus the side margins squeezes the card, but never below 120
    // px.
    width = qMin(width, qMax(available, 120));
    // A row of actions under the text: 28 px buttons with 10 px above and 12 px below.
    const int row = actionRow() ? 28 + 10 : 0;
    if (m_subtitle.isEmpty())
        return {width, 48 + row};
    // A subtitle wider than the card wraps: an error's reason is read whole, never cut.
    const qreal lines = subtitleHeight(width) / subMetrics.lineSpacing();
    // Each subtitle line beyond the first adds one rounded-up line spacing. For example, a
    // subtitle wrapping to 3 lines gives 62 plus twice the spacing, plus the row height when there
    // is a row of actions.
    return {width, 62 + row + qMax(0, qRound(lines) - 1) * qCeil(subMetrics.lineSpacing())};
}

qreal ToastCard::subtitleHeight(int cardWidth) const
{
    const QFontMetricsF sm(AppFonts::inter(11));
    // The text column leaves 48 px on the left (padding, icon, gap) and 40 px on the right (close
    // mark, padding, gap). A 260 px card wraps its subtitle at 220 px.
    const qreal textWidth = cardWidth - (16 + 20 + 12) - (14 + 14 + 12);
    // The 10000 px height only keeps the bounding box from limiting how many lines are measured.
    return sm.boundingRect(QRectF(0, 0, textWidth, 10000), Qt::TextWordWrap, m_subtitle).height();
}

void ToastCard::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    // The new text may wrap to a different number of lines, so the size and position are
    // recomputed.
    placeAt(m_leaving ? m_opacity : 1.0);
}

void ToastCard::placeAt(qreal progress)
{
    if (!parentWidget())
        return;
    const QSize card = cardSize();
    resize(card + QSize(2 * kGlowMargin, 2 * kGlowMargin));
    // Centred on the card itself, not on the larger widget. Example: an 800 px host and a 260 px
    // card give x = 270 − 22 = 248.
    const int x = (parentWidget()->width() - card.width()) / 2 - kGlowMargin;
    const qreal restY = kTopOffset - kGlowMargin;
    // At progress 0 the card sits 0.6 of its height above its rest place. OutBack then overshoots
    // the rest place slightly before settling.
    const qreal startY = restY - 0.6 * card.height();
    move(x,
        qRound(startY
            + (restY - startY) * QEasingCurve(QEasingCurve::OutBack).valueForProgress(progress)));
    // Opacity follows its own OutCubic curve of the same progress, so it is 0 at the start and 1
    // at rest.
    m_opacity = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress);
    update();
}

void ToastCard::animateIn()
{
    // The animation is kept so that dismiss can read how far the entrance got and stop it.
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(300);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &v) { placeAt(v.toDouble()); });
    m_animation->start();
}

void ToastCard::finishEntrance()
{
    if (m_animation)
        m_animation->stop();
    placeAt(1.0);
}

void ToastCard::dismiss()
{
    if (m_leaving)
        return;
    m_leaving = true;
    // An exit that starts mid-entrance begins from the current progress, so the card never jumps
    // to its rest place first.
    const qreal from = m_animation && m_animation->state() == QAbstractAnimation::Running
        ? m_animation->currentValue().toDouble()
        : 1.0;
    if (m_animation)
        m_animation->stop();
    auto *exit = new QVariantAnimation(this);
    exit->setStartValue(from);
    exit->setEndValue(0.0);
    exit->setDuration(250);
    connect(exit, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &v) { placeAt(v.toDouble()); });
    connect(exit, &QVariantAnimation::finished, this, [this] {
        // A newer toast may already hold the slot; only this card's own entry is cleared.
        if (slot().data() == this)
            slot().clear();
        hide();
        deleteLater();
    });
    exit->start();
}

bool ToastCard::eventFilter(QObject *watched, QEvent *event)
{
    // Recentres on a host resize. Returning the base result lets the host still receive the event.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeAt(m_leaving ? m_opacity : 1.0);
    return QWidget::eventFilter(watched, event);
}

void ToastCard::setAction(const QString &label, std::function<void()> action)
{
    // A single action goes beside the text, not in a row under it.
    setActions({ToastAction {label, std::move(action)}});
}

QStringList ToastCard::actionLabels() const
{
    QStringList labels;
    for (const ToastAction &action : m_actions)
        labels << action.label;
    return labels;
}

void ToastCard::setActions(QList<ToastAction> actions)
{
    m_actions = std::move(actions);
    setCursor(Qt::PointingHandCursor);
    // The card is as wide as its contents: make room for the button.
    const QSize size = cardSize();
    // Only the size changes here; the position is recomputed on the next placeAt.
    resize(size.width() + 2 * kGlowMargin, size.height() + 2 * kGlowMargin);
    update();
}

void ToastCard::triggerAction(int index)
{
    // An out-of-range index or an action with no function does nothing.
    if (index < 0 || index >= m_actions.size() || !m_actions.at(index).run)
        return;
    // Taken first: the action may show the next toast, which replaces this one.
    const std::function<void()> action = m_actions.at(index).run;
    // With no actions left, a second click during the exit hits no button and only reaches
    // dismiss, which returns at once.
    m_actions.clear();
    dismiss();
    action();
}

QRectF ToastCard::cardRect() const
{
    return {qreal(kGlowMargin), qreal(kGlowMargin), qreal(width() - 2 * kGlowMargin),
        qreal(height() - 2 * kGlowMargin)};
}

qreal ToastCard::actionWidth(int index) const
{
    // Label width plus 12 px of padding on each side. For example, a 40 px label gives a 64 px
    // button.
    return QFontMetricsF(AppFonts::inter(12, QFont::Bold))
               .horizontalAdvance(m_actions.at(index).label)
        + 24;
}

qreal ToastCard::actionsWidth() const
{
    qreal total = 0;
    for (int i = 0; i < m_actions.size(); ++i)
        total += actionWidth(i) + (i > 0 ? 8 : 0);
    return total;
}

QRectF ToastCard::actionRect(int index) const
{
    if (index < 0 || index >= m_actions.size())
        return {};
    const QRectF card = cardRect();
    if (!actionRow()) {
        const qreal w = actionWidth(index);
        // A lone action sits 38 px inside the card's right edge (padding, close mark, gap) and is
        // centred vertically, 28 px tall.
        return {card.right() - 14 - 14 - 10 - w, card.center().y() - 14, w, 28};
    }
    // The row is right-aligned under the text, the first action leftmost.
    qreal right = card.right() - 14;
    // Walks from the last action leftwards. Example: card right edge 400 and widths 64 and 80; for
    // index 0 the right edge starts at 386, the second action takes off 88 to leave 298, so the
    // first button spans 234..298.
    for (int i = int(m_actions.size()) - 1; i > index; --i)
        right -= actionWidth(i) + 8;
    const qreal w = actionWidth(index);
    return {right - w, card.bottom() - 12 - 28, w, 28};
}

void ToastCard::mousePressEvent(QMouseEvent *event)
{
    // Always accepted, so the press never reaches the widgets under the toast.
    event->accept();
    for (int i = 0; i < m_actions.size(); ++i) {
        if (actionRect(i).contains(event->position())) {
            triggerAction(i);
            return;
        }
    }
    // Any press off a button dismisses, including one on the close mark, which has no hit area of
    // its own.
    dismiss();
}

void ToastCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity from placeAt fades the shadows, the card and the text together.
    p.setOpacity(m_opacity);
    const QRectF card(
        kGlowMargin, kGlowMargin, width() - 2 * kGlowMargin, height() - 2 * kGlowMargin);
    constexpr qreal radius = 12.0;

    // Soft shadows drawn as stacked translucent outlines: a dark one 2 down (blur 10) and the
    // type's glow 4 down (blur 16).
    const auto softShadow = [&](const QColor &color, qreal blur, qreal dy) {
        const int steps = 8;
        for (int i = steps; i >= 1; --i) {
            const qreal spread = blur * i / steps;
            QColor c = color;
            // Eight rings from the widest to the narrowest. The alpha factor rises from 0.025 on
            // the outermost ring to 0.2 on the innermost, so the stacked rings darken towards the
            // card.
            c.setAlphaF(float(color.alphaF() * (1.0 - qreal(i - 1) / steps) / steps * 1.6));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(
                card.translated(0, dy).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                radius + spread / 2, radius + spread / 2);
        }
    };
    // Shadows are drawn before the card, so the card body covers their inner part.
    softShadow(QColor(0, 0, 0, 89), 10, 2);
    softShadow(m_style.glow, 16, 4);

    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0.0, m_style.gradientStart);
    gradient.setColorAt(0.5, m_style.gradientMiddle);
    gradient.setColorAt(1.0, m_style.gradientEnd);
    p.setBrush(gradient);
    QColor edge = m_style.icon;
    // The border uses the icon colour at 35% alpha.
    edge.setAlphaF(0.35f);
    p.setPen(QPen(edge, 1.0));
    p.drawRoundedRect(card, radius, radius);

    // With a row of actions the icon, the text and the close mark keep to the band above it.
    const QRectF textBand = actionRow() ? card.adjusted(0, 0, 0, -(28 + 10)) : card;
    const QRectF iconRect(card.left() + 16, textBand.center().y() - 10, 20, 20);
    MaterialIcon::paint(p, m_icon, iconRect, m_style.icon);

    const qreal textLeft = iconRect.right() + 12;
    const bool beside = m_actions.size() == 1;
    // With one action the text stops 12 px before its button. Otherwise it stops short of the
    // close mark.
    const qreal textRight = beside ? actionRect(0).left() - 12 : card.right() - 14 - 14 - 12;
    for (int i = 0; i < m_actions.size(); ++i) {
        const QRectF action = actionRect(i);
        QColor fill = m_style.text;
        fill.setAlphaF(0.14f);
        p.setPen(QPen(m_style.text, 1.2));
        p.setBrush(fill);
        // Inset by half a pixel so the 1.2 px outline stays inside the button's hit rectangle.
        p.drawRoundedRect(action.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setFont(AppFonts::inter(12, QFont::Bold));
        p.drawText(action, Qt::AlignCenter, m_actions.at(i).label);
    }

    p.setPen(m_style.text);
    p.setFont(AppFonts::inter(13, QFont::Bold, 0.3));
    const QFontMetricsF tm(p.font());
    // Without a subtitle, the title is centred vertically in the band. Either way the title is
    // elided to one line, while the subtitle wraps into the height cardSize made for it.
    if (m_subtitle.isEmpty()) {
        p.drawText(QRectF(textLeft, textBand.top(), textRight - textLeft, textBand.height()),
            Qt::AlignVCenter | Qt::AlignLeft,
            tm.elidedText(m_title, Qt::ElideRight, textRight - textLeft));
    } else {
        const QRectF titleRect(textLeft, card.top() + 12, textRight - textLeft, tm.height());
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
            tm.elidedText(m_title, Qt::ElideRight, titleRect.width()));
        QColor sub = m_style.text;
        sub.setAlphaF(0.75f);
        p.setPen(sub);
        p.setFont(AppFonts::inter(11));
        const QFontMetricsF sm(p.font());
        p.drawText(QRectF(textLeft, titleRect.bottom() + 3, titleRect.width(),
                       textBand.bottom() - titleRect.bottom() - 3),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_subtitle);
    }

    // The close mark is only painted, at 40% of the text colour; mousePressEvent's fallback
    // dismiss handles clicks on it.
    QColor close = m_style.text;
    close.setAlphaF(0.40f);
    MaterialIcon::paint(p, QStringLiteral("close"),
        QRectF(card.right() - 14 - 14, textBand.center().y() - 7, 14, 14), close);
}

} // namespace markora
