/*
 * A compact integer field with a label and minus and plus step buttons. It never changes its own
 * value: Enter, focus loss and each step button only emit valueEntered, and the shown number
 * changes when the owner calls setValue. m_value holds the value last set; the step buttons emit
 * it minus or plus buttonStep, and unreadable text falls back to it. The widget paints its own
 * frame, highlighted while the inner field has focus; the event filter repaints on focus in and
 * out to keep the frame current.
 */
#include "widgets/viewer/number_box.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace markora {

namespace {

constexpr int boxHeight = 30;

// Step buttons never take focus, so a click leaves focus in the field and does not trigger the
// field's focus-out entry. Their height of boxHeight − 4 = 26 fits inside the 2 px layout margins.
QToolButton *stepButton(const QString &objectName, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setFixedSize(20, boxHeight - 4);
    return button;
}

} // namespace

NumberBox::NumberBox(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_labelText(label)
{
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);

    m_label = new QLabel(label);
    m_label->setObjectName(QStringLiteral("numberBoxLabel"));
    m_label->setFont(AppFonts::inter(11, QFont::Bold));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(20);
    m_label->setContentsMargins(3, 0, 3, 0);
    row->addWidget(m_label);

    m_minus = stepButton(QStringLiteral("minusButton"), label + QStringLiteral(" − 2"));
    // The step starts from m_value rather than the field's text, so a half-typed number is
    // dropped, and the result is not limited to any range.
    connect(m_minus, &QToolButton::clicked, this,
        [this] { Q_EMIT valueEntered(m_value - buttonStep); });
    row->addWidget(m_minus);

    m_field = new QLineEdit(QStringLiteral("0"));
    m_field->setObjectName(QStringLiteral("numberField"));
    m_field->setAccessibleName(label);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFont(AppFonts::inter(12.5, QFont::DemiBold));
    m_field->setFrame(false);
    m_field->setMinimumWidth(26);
    // Accepts optional spaces, an optional sign and up to 7 digits. At most 9,999,999 always fits
    // in an int. Empty text or a lone sign can still be typed, and parse rejects them.
    m_field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*[+-]?\\d{0,7}\\s*")), m_field));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &NumberBox::submit);
    row->addWidget(m_field, 1);

    m_plus = stepButton(QStringLiteral("plusButton"), label + QStringLiteral(" + 2"));
    connect(
        m_plus, &QToolButton::clicked, this, [this] { Q_EMIT valueEntered(m_value + buttonStep); });
    row->addWidget(m_plus);

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &NumberBox::applyTheme);
    applyTheme();
}

// Surrounding spaces are trimmed: " 12 " gives 12, while "" and "-" give nullopt.
std::optional<int> NumberBox::parse(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void NumberBox::setValue(int value)
{
    // The same value again leaves a field that is being typed into alone.
    if (value == m_value && m_field->hasFocus())
        return;
    // A different value replaces the field's text even while the user is typing in it.
    m_value = value;
    m_field->setText(QString::number(value));
}

void NumberBox::submit()
{
    // A valid number is only emitted; m_value stays unchanged until the owner calls setValue.
    const std::optional<int> value = parse(m_field->text());
    if (!value) {
        // Nothing to enter: show the value that holds again.
        m_field->setText(QString::number(m_value));
        return;
    }
    Q_EMIT valueEntered(*value);
}

// With m_value 5, text "5 " trims to "5" and emits nothing, while "+5" differs from "5" and emits
// 5.
bool NumberBox::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a field with a changed number enters it, as Enter does: a typed value is not
    // lost by clicking elsewhere.
    if (watched == m_field && event->type() == QEvent::FocusOut
        && m_field->text().trimmed() != QString::number(m_value)) {
        submit();
    }
    // The frame's look depends on the field's focus, so every focus change repaints the box.
    if (watched == m_field
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

// Label, field and button styles are rebuilt from the active theme here and on every theme change.
void NumberBox::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QColor muted = theme.text;
    muted.setAlphaF(0.6f);
    QColor cell = theme.text;
    cell.setAlphaF(theme.isDark ? 0.08f : 0.06f);
    m_label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 5px; }")
            .arg(cssColor(muted), cssColor(cell)));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent;"
                                          " border: none; padding: 0px; }")
                               .arg(cssColor(theme.text)));
    QColor hover = theme.text;
    hover.setAlphaF(0.10f);
    const QString buttonStyle = QStringLiteral("QToolButton { border: none; border-radius: 5px;"
                                               " background: transparent; }"
                                               "QToolButton:hover { background: %1; }")
                                    .arg(cssColor(hover));
    m_minus->setStyleSheet(buttonStyle);
    m_plus->setStyleSheet(buttonStyle);
    m_minus->setIcon(MaterialIcon::icon(QStringLiteral("remove"), muted, 16));
    m_plus->setIcon(MaterialIcon::icon(QStringLiteral("add"), muted, 16));
    update();
}

// The frame is 1.5 px in the primary colour while the field has focus and 1 px in the input border
// colour otherwise; the half-pixel inset keeps the line crisp.
void NumberBox::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_field->hasFocus();
    p.setPen(QPen(focused ? theme.primary : theme.inputBorder, focused ? 1.5 : 1.0));
    p.setBrush(theme.inputFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

} // namespace markora
