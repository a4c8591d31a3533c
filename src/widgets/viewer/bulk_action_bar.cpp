/*
 * Builds the bar shown for a multi-selection. It is a translucent rounded strip holding a
 * horizontally scrollable row: a count label, four shape buttons, palette swatches, size and
 * opacity sliders each paired with a text field, and delete and clear buttons. The buttons and
 * swatches emit their signals directly. Sliders and fields go through applyScale/applyOpacity,
 * which clamp the value, store it in m_scale/m_opacity, redisplay both paired controls through
 * showScale/showOpacity and then emit. While one of the fields has focus, an application-wide
 * event filter submits it on any press outside it.
 */
#include "widgets/viewer/bulk_action_bar.h"

#include "common/lenient_number.h"
#include "models/placement_palette.h"
#include "widgets/app_fonts.h"
#include "widgets/viewer/balloon_shape_style.h"
#include "widgets/viewer/palette_swatch.h"
#include "widgets/viewer/viewer_icon_button.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// The sliders work in hundredths: QSlider only knows integers.
constexpr int kSteps = 100;

// Passed through AppFonts::scaledStyleSheet in field() before use.
const QString kFieldStyle = u"QLineEdit { background: rgba(255, 255, 255, 18); color: white;"
                            " border: 1px solid rgba(255, 255, 255, 40); border-radius: 6px;"
                            " padding: 2px 4px; font-size: 12px; }"
                            "QLineEdit:focus { border: 1px solid #00D4FF; }"_s;

const QString kSliderStyle = u"QSlider { background: transparent; }"
                             "QSlider::groove:horizontal { height: 4px; border-radius: 2px;"
                             " background: rgba(255, 255, 255, 40); }"
                             "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px;"
                             " background: #00D4FF; }"
                             "QSlider::handle:horizontal { width: 14px; height: 14px;"
                             " margin: -5px 0; border-radius: 7px; background: white; }"_s;

// The transparent background keeps each label from painting over the bar's own rounded fill.
QLabel *textLabel(const QString &text, qreal size, QFont::Weight weight, const QString &color)
{
    auto *label = new QLabel(text);
    label->setFont(AppFonts::inter(size, weight));
    label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(color));
    return label;
}

// A 1×28 vertical divider between the groups of controls.
QFrame *separator()
{
    auto *line = new QFrame;
    line->setFixedSize(1, 28);
    line->setStyleSheet(u"background: rgba(255, 255, 255, 30); border: none;"_s);
    return line;
}

// The range is given in hundredths, so a scale of 1.25 is slider value 125. The starting value of
// kSteps (1.0) is replaced by resetValues at the end of the constructor.
QSlider *slider(const QString &objectName, int minimum, int maximum)
{
    auto *s = new QSlider(Qt::Horizontal);
    s->setObjectName(objectName);
    s->setRange(minimum, maximum);
    s->setValue(kSteps);
    s->setFixedWidth(96);
    s->setFocusPolicy(Qt::NoFocus);
    s->setStyleSheet(kSliderStyle);
    return s;
}

QLineEdit *field(const QString &objectName)
{
    auto *f = new QLineEdit;
    f->setObjectName(objectName);
    f->setFixedWidth(46);
    f->setAlignment(Qt::AlignCenter);
    f->setStyleSheet(AppFonts::scaledStyleSheet(kFieldStyle));
    return f;
}

} // namespace

BulkActionBar::BulkActionBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"bulkActionBar"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(barHeight);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // When the row is wider than the bar, a thin horizontal scroll bar appears and the controls
    // are not squeezed. Vertical scrolling is off because the height is fixed.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; border: none; }"
                          "QScrollBar:horizontal { height: 4px; background: transparent; }"
                          "QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 60);"
                          " border-radius: 2px; min-width: 24px; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(16, 0, 10, 0);
    row->setSpacing(6);

    // The label starts empty. setSelectedCount treats empty text as "never set", so its first call
    // always fills the label in.
    m_countLabel = textLabel({}, 13, QFont::Bold, u"white"_s);
    m_countLabel->setObjectName(u"selectedCount"_s);
    row->addWidget(m_countLabel);
    row->addSpacing(6);
    row->addWidget(separator());
    row->addSpacing(2);

    for (const BalloonShape shape : {BalloonShape::circle, BalloonShape::square,
             BalloonShape::triangle, BalloonShape::hexagon}) {
        const QString name = BalloonShapeStyle::displayName(shape);
        auto *button = new ViewerIconButton({}, name, 32);
        // Object names come from the display name, for example "shape_triangle".
        button->setObjectName(u"shape_"_s + name.toLower());
        button->setShape(shape);
        button->setIconSize(18);
        button->setRadius(8);
        connect(
            button, &QAbstractButton::clicked, this, [this, shape] { Q_EMIT shapeChosen(shape); });
        row->addWidget(button);
    }
    row->addSpacing(2);
    row->addWidget(separator());
    row->addSpacing(4);

    int index = 0;
    // Swatches are named swatch_0, swatch_1 and so on in palette order, and each emits its own
    // colour.
    for (const QRgb color : placementPalette) {
        auto *swatch = new PaletteSwatch(color, 22, u"Set fill color"_s);
        swatch->setObjectName(u"swatch_%1"_s.arg(index++));
        connect(
            swatch, &QAbstractButton::clicked, this, [this, color] { Q_EMIT colorChosen(color); });
        row->addWidget(swatch);
    }
    row->addSpacing(4);
    row->addWidget(separator());
    row->addSpacing(4);

    row->addWidget(textLabel(u"Size"_s, 12, QFont::DemiBold, u"#94A3B8"_s));
    // The slider ends are the scale limits in hundredths, rounded to integers.
    m_scaleSlider = slider(u"scaleSlider"_s, qRound(minScale * kSteps), qRound(maxScale * kSteps));
    m_scaleSlider->setAccessibleName(u"Size of the selected balloons"_s);
    row->addWidget(m_scaleSlider);
    m_scaleField = field(u"scaleField"_s);
    m_scaleField->setAccessibleName(u"Size factor"_s);
    row->addWidget(m_scaleField);
    row->addWidget(textLabel(u"×"_s, 12, QFont::DemiBold, u"#94A3B8"_s));
    row->addSpacing(8);

    row->addWidget(textLabel(u"Opacity"_s, 12, QFont::DemiBold, u"#94A3B8"_s));
    m_opacitySlider
        = slider(u"opacitySlider"_s, qRound(minOpacity * kSteps), qRound(maxOpacity * kSteps));
    m_opacitySlider->setAccessibleName(u"Opacity of the selected balloons"_s);
    row->addWidget(m_opacitySlider);
    m_opacityField = field(u"opacityField"_s);
    m_opacityField->setAccessibleName(u"Opacity in percent"_s);
    row->addWidget(m_opacityField);
    row->addWidget(textLabel(u"%"_s, 12, QFont::DemiBold, u"#94A3B8"_s));
    row->addSpacing(4);
    row->addWidget(separator());
    row->addSpacing(4);

    auto *remove = new ViewerIconButton(u"delete"_s, u"Delete selected (Del)"_s, 34);
    remove->setObjectName(u"deleteSelected"_s);
    remove->setFill(QColor::fromRgba(0xFFEF4444));
    remove->setIconColor(Qt::white);
    remove->setIconSize(19);
    remove->setRadius(8);
    connect(remove, &QAbstractButton::clicked, this, &BulkActionBar::deleteRequested);
    row->addWidget(remove);
    auto *clear = new ViewerIconButton(u"close"_s, u"Clear selection (Esc)"_s, 34);
    clear->setObjectName(u"clearSelection"_s);
    clear->setIconSize(20);
    clear->setRadius(8);
    connect(clear, &QAbstractButton::clicked, this, &BulkActionBar::clearRequested);
    row->addWidget(clear);
    scroll->setWidget(m_content);
    // setWidget turns the background filling on; the bar paints its own.
    m_content->setAutoFillBackground(false);

    // While the slider is dragged only the field follows; the value applies on release. Clicks
    // on the groove and keys move the slider without a drag and apply at once.
    connect(m_scaleSlider, &QSlider::valueChanged, this, [this](int value) {
        // During a drag the field shows one decimal and nothing is emitted. For example, value 137
        // shows "1.4".
        if (m_scaleSlider->isSliderDown())
            m_scaleField->setText(QString::number(value / double(kSteps), 'f', 1));
        else
            applyScale(value / double(kSteps));
    });
    // Applying on release emits a single scaleChosen for the whole drag.
    connect(m_scaleSlider, &QSlider::sliderReleased, this,
        [this] { applyScale(m_scaleSlider->value() / double(kSteps)); });
    connect(m_opacitySlider, &QSlider::valueChanged, this, [this](int value) {
        // Because kSteps is 100, the slider value is already the percent shown in the field, for
        // example 65 shows "65".
        if (m_opacitySlider->isSliderDown())
            m_opacityField->setText(QString::number(value));
        else
            applyOpacity(value / double(kSteps));
    });
    connect(m_opacitySlider, &QSlider::sliderReleased, this,
        [this] { applyOpacity(m_opacitySlider->value() / double(kSteps)); });
    connect(m_scaleField, &QLineEdit::editingFinished, this, &BulkActionBar::submitScaleField);
    connect(m_opacityField, &QLineEdit::editingFinished, this, &BulkActionBar::submitOpacityField);
    // The filter on the fields only tracks their focus (see eventFilter).
    m_scaleField->installEventFilter(this);
    m_opacityField->installEventFilter(this);

    // Initial state: "0 selected", with size and opacity at 1.0.
    setSelectedCount(0);
    resetValues();
}

void BulkActionBar::setSelectedCount(int count)
{
    // Called on every selection change, also during a drag: an unchanged count asks for no
    // new layout of the canvas area.
    if (count == m_count && !m_countLabel->text().isEmpty())
        return;
    m_count = count;
    m_countLabel->setText(QString::number(count) + u" selected"_s);
    // The label's new width changes sizeHint, so the enclosing layout must recompute.
    updateGeometry();
}

void BulkActionBar::resetValues()
{
    // No signal is emitted here: resetting the controls leaves the selected balloons untouched.
    m_scale = 1.0;
    m_opacity = 1.0;
    showScale();
    showOpacity();
}

void BulkActionBar::setVisible(bool visible)
{
    // Shown anew after being hidden: the controls start again from the defaults.
    if (visible && isHidden())
        resetValues();
    QWidget::setVisible(visible);
}

QSize BulkActionBar::sizeHint() const
{
    // The width is the whole row's natural width, so a layout that can afford it shows every
    // control without scrolling.
    return {m_content->sizeHint().width(), barHeight};
}

void BulkActionBar::applyScale(double value)
{
    // The value is clamped to the limits and emitted even when it equals the previous one.
    m_scale = std::clamp(value, minScale, maxScale);
    showScale();
    Q_EMIT scaleChosen(m_scale);
}

void BulkActionBar::applyOpacity(double value)
{
    m_opacity = std::clamp(value, minOpacity, maxOpacity);
    showOpacity();
    Q_EMIT opacityChosen(m_opacity);
}

void BulkActionBar::showScale()
{
    // Blocking the slider keeps setValue from re-entering valueChanged → applyScale and emitting
    // again.
    const QSignalBlocker blocker(m_scaleSlider);
    m_scaleSlider->setValue(qRound(m_scale * kSteps));
    // One decimal, for example 1.37 is shown as "1.4".
    m_scaleField->setText(QString::number(m_scale, 'f', 1));
}

void BulkActionBar::showOpacity()
{
    const QSignalBlocker blocker(m_opacitySlider);
    m_opacitySlider->setValue(qRound(m_opacity * kSteps));
    // Shown as a whole percent, for example 0.654 is shown as "65".
    m_opacityField->setText(QString::number(qRound(m_opacity * 100.0)));
}

void BulkActionBar::submitScaleField()
{
    // A usable number goes through applyScale, so an out-of-range entry is clamped and the field
    // is rewritten with the clamped size.
    if (const auto value = readLenientNumber(m_scaleField->text()))
        applyScale(*value);
    else
        showScale(); // Not a number: nothing changes, and the field shows the size in force.
}

void BulkActionBar::submitOpacityField()
{
    // The field holds percent, so typing "80" applies an opacity of 0.8.
    if (const auto value = readLenientNumber(m_opacityField->text()))
        applyOpacity(*value / 100.0);
    else
        showOpacity();
}

bool BulkActionBar::eventFilter(QObject *watched, QEvent *event)
{
    // A press anywhere outside a focused field submits it, also on parts of the window that
    // never take the focus (the canvas), which would otherwise leave the typed value pending.
    if (watched == m_scaleField || watched == m_opacityField) {
        // The application-wide filter is installed only while a field has focus, so presses
        // elsewhere are watched only then.
        if (event->type() == QEvent::FocusIn)
            qApp->installEventFilter(this);
        else if (event->type() == QEvent::FocusOut)
            qApp->removeEventFilter(this);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // At most one of the two fields can hold the focus, and nullptr means neither does.
        auto *field = m_scaleField->hasFocus() ? m_scaleField
            : m_opacityField->hasFocus()       ? m_opacityField
                                               : nullptr;
        const QPointF global = static_cast<QMouseEvent *>(event)->globalPosition();
        // A press inside the field keeps its focus. Clearing the focus emits editingFinished,
        // which submits the field, and the FocusOut that follows removes the application filter.
        // Returning false lets the press still reach its target.
        if (field && !field->rect().contains(field->mapFromGlobal(global).toPoint()))
            field->clearFocus();
    }
    return false;
}

void BulkActionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel border on pixel rows, so its edges are not clipped.
    const QRectF strip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(QColor::fromRgba(background));
    p.setPen(QPen(QColor(255, 255, 255, 30), 1.0));
    // The bar paints its own background and border here, because the scroll area, its viewport and
    // the content all have their background filling turned off.
    p.drawRoundedRect(strip, 14, 14);
}

} // namespace markora
