/*
 * Builds the side panel that edits one balloon's shape, marker colour, bubble scale and colour
 * alpha. Each control's input becomes a changed copy of that balloon, sent out through report. The
 * constructor lays four collapsible sections into the scrolling column from SidePanelStyle. It
 * wires each tile, swatch and slider to a lambda that does nothing while no balloon is held, and
 * attaches a SliderGesture to each slider; the gesture's start and end are passed on as the
 * panel's own signals. Data flows one way: setBalloon stores the balloon and refresh mirrors it
 * into the controls with slider signals blocked, so only user input produces balloonChanged.
 */
#include "widgets/viewer/shape_color_panel.h"

#include "models/placement_palette.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/viewer/collapsible_section.h"
#include "widgets/viewer/palette_swatch.h"
#include "widgets/viewer/shape_tile.h"
#include "widgets/viewer/side_panel_style.h"
#include "widgets/viewer/slider_gesture.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace markora {

namespace {

// This order sets the tiles from left to right, and m_shapeTiles is filled by the same index, so
// both arrays must keep the same length.
constexpr std::array<BalloonShape, 4> panelShapes {
    BalloonShape::circle, BalloonShape::square, BalloonShape::triangle, BalloonShape::hexagon};

// The sliders count whole steps: scale in tenths from 0.5, alpha in twentieths from 0.1.
double scaleAt(int step)
{
    // Step 0 gives 0.5 and step scaleSteps (25) gives 3.0, the class's minScale and maxScale; step
    // 7 gives 1.2.
    return (5 + step) / 10.0;
}

double alphaAt(int step)
{
    // Step 0 gives 0.1 and step alphaSteps (18) gives 1.0, matching minAlpha and maxAlpha; step 8
    // gives 0.5.
    return (2 + step) / 20.0;
}

int stepOf(double value, double minimum, double maximum, int steps)
{
    // Clamping maps a value outside the slider's range onto its nearest end, so a scale of 4.0
    // shows as step 25.
    const double clamped = std::clamp(value, minimum, maximum);
    // Rounds to the nearest step: a scale of 1.23 gives (0.73 / 2.5) * 25 = 7.3, so step 7; an
    // alpha of 0.5 gives (0.4 / 0.9) * 18 = 8.
    return int(std::lround((clamped - minimum) / (maximum - minimum) * steps));
}

QSlider *panelSlider(const QString &objectName, int steps)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(objectName);
    slider->setRange(0, steps);
    slider->setSingleStep(1);
    // A page step of one makes Page Up and Page Down move no further than the arrow keys.
    slider->setPageStep(1);
    slider->setCursor(Qt::PointingHandCursor);
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

QLabel *valueLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    // The panelValue property selects the value-label rule of SidePanelStyle's style sheet.
    label->setProperty("panelValue", true);
    label->setFont(AppFonts::inter(12.5, QFont::Bold));
    label->setMinimumWidth(44);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QWidget *sliderRow(QSlider *slider, QLabel *label)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 2, 0);
    layout->setSpacing(10);
    layout->addWidget(slider, 1);
    layout->addWidget(label);
    return row;
}

} // namespace

ShapeColorPanel::ShapeColorPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shapeColorPanel"));
    m_content = SidePanelStyle::scrollingColumn(this);
    // The cast relies on scrollingColumn giving its content a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());

    auto *shapeSection
        = new CollapsibleSection(QStringLiteral("category"), QStringLiteral("Balloon shape"));
    shapeSection->setObjectName(QStringLiteral("shapeSection"));
    auto *shapes = new QWidget;
    auto *shapeRow = new QHBoxLayout(shapes);
    shapeRow->setContentsMargins(0, 0, 0, 0);
    shapeRow->setSpacing(6);
    for (size_t i = 0; i < panelShapes.size(); ++i) {
        auto *tile = new ShapeTile(panelShapes[i]);
        // The name comes from the lower-cased accessible name, which ShapeTile sets to the shape's
        // display name.
        tile->setObjectName(QStringLiteral("shapeTile_") + tile->accessibleName().toLower());
        // Each lambda captures its own shape by value and builds a copy with only the shape
        // changed; storing it is left to whoever receives balloonChanged.
        connect(tile, &ShapeTile::clicked, this, [this, shape = panelShapes[i]] {
            if (m_balloon)
                report(m_balloon->copyWith({.shape = shape}));
        });
        shapeRow->addWidget(tile);
        m_shapeTiles[i] = tile;
    }
    shapeSection->setBody(shapes);
    column->addWidget(shapeSection);

    auto *colorSection
        = new CollapsibleSection(QStringLiteral("palette"), QStringLiteral("Marker color"));
    colorSection->setObjectName(QStringLiteral("colorSection"));
    auto *swatches = new QWidget;
    auto *grid = new QGridLayout(swatches);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (size_t i = 0; i < placementPalette.size(); ++i) {
        auto *swatch
            = new PaletteSwatch(placementPalette[i], 30, QStringLiteral("Set marker color"));
        swatch->setObjectName(QStringLiteral("markerSwatch%1").arg(i));
        connect(swatch, &PaletteSwatch::clicked, this, [this, color = placementPalette[i]] {
            if (m_balloon)
                report(m_balloon->copyWith({.color = color}));
        });
        // Four swatches per row: index 5 lands in row 1, column 1.
        grid->addWidget(swatch, int(i / 4), int(i % 4), Qt::AlignCenter);
        m_swatches[i] = swatch;
    }
    colorSection->setBody(swatches);
    column->addWidget(colorSection);

    auto *scaleSection
        = new CollapsibleSection(QStringLiteral("zoom_out_map"), QStringLiteral("Bubble scale"));
    scaleSection->setObjectName(QStringLiteral("scaleSection"));
    m_scaleSlider = panelSlider(QStringLiteral("bubbleScaleSlider"), scaleSteps);
    m_scaleSlider->setAccessibleName(QStringLiteral("Bubble scale"));
    m_scaleLabel = valueLabel(QStringLiteral("bubbleScaleLabel"));
    scaleSection->setBody(sliderRow(m_scaleSlider, m_scaleLabel));
    column->addWidget(scaleSection);
    // valueChanged fires on every step of a drag, key or wheel move, so one gesture reports many
    // copies; SliderGesture marks where they begin and end.
    connect(m_scaleSlider, &QSlider::valueChanged, this, [this](int step) {
        if (m_balloon)
            report(m_balloon->copyWith({.scale = scaleAt(step)}));
    });

    auto *alphaSection
        = new CollapsibleSection(QStringLiteral("opacity"), QStringLiteral("Bubble opacity"));
    alphaSection->setObjectName(QStringLiteral("opacitySection"));
    m_alphaSlider = panelSlider(QStringLiteral("bubbleOpacitySlider"), alphaSteps);
    m_alphaSlider->setAccessibleName(QStringLiteral("Bubble opacity"));
    m_alphaLabel = valueLabel(QStringLiteral("bubbleOpacityLabel"));
    alphaSection->setBody(sliderRow(m_alphaSlider, m_alphaLabel));
    column->addWidget(alphaSection);
    // The colour's own alpha, which fades outline, number and leader; the balloon's separate
    // opacity belongs to the bulk bar.
    connect(m_alphaSlider, &QSlider::valueChanged, this, [this](int step) {
        if (!m_balloon)
            return;
        QColor color = QColor::fromRgba(m_balloon->color);
        // Only the alpha channel is replaced, so the marker keeps its hue: step 8 gives 0.5 * 255
        // = 127.5, rounded to 128.
        color.setAlpha(int(std::lround(alphaAt(step) * 255.0)));
        report(m_balloon->copyWith({.color = color.rgba()}));
    });
    column->addStretch(1);

    // Each SliderGesture watches its slider's events; its started and finished are forwarded
    // unchanged as the panel's gestureStarted and gestureFinished.
    m_scaleGesture = new SliderGesture(m_scaleSlider);
    m_alphaGesture = new SliderGesture(m_alphaSlider);
    for (SliderGesture *gesture : {m_scaleGesture, m_alphaGesture}) {
        connect(gesture, &SliderGesture::started, this, &ShapeColorPanel::gestureStarted);
        connect(gesture, &SliderGesture::finished, this, &ShapeColorPanel::gestureFinished);
    }

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ShapeColorPanel::applyTheme);
    // Theme and state are applied once here; with no balloon yet, refresh leaves the content
    // disabled and nothing marked.
    applyTheme();
    refresh();
}

void ShapeColorPanel::setBalloon(const std::optional<Balloon> &balloon)
{
    // A gesture belongs to one balloon: another one ends it.
    if (!balloon || !m_balloon || balloon->id != m_balloon->id) {
        // The same id, as when the stored copy of a reported change comes back, keeps a running
        // gesture open, so a drag stays one gesture; clearing the selection ends it too.
        m_scaleGesture->finish();
        m_alphaGesture->finish();
    }
    // Stored before refresh, which reads m_balloon.
    m_balloon = balloon;
    refresh();
}

void ShapeColorPanel::report(const Balloon &changed)
{
    Q_EMIT balloonChanged(changed);
}

void ShapeColorPanel::refresh()
{
    // Without a balloon the whole column is disabled, so its controls take no input.
    m_content->setEnabled(m_balloon.has_value());
    // Without a balloon the sliders and labels show a default-constructed Balloon's values, while
    // the m_balloon checks below keep tiles and swatches unmarked.
    const Balloon shown = m_balloon.value_or(Balloon {});
    for (ShapeTile *tile : m_shapeTiles)
        tile->setCurrent(m_balloon && tile->shape() == shown.shape);
    for (PaletteSwatch *swatch : m_swatches)
        swatch->setCurrent(m_balloon && swatch->color() == shown.color);

    {
        // Blocking signals keeps this programmatic move from firing valueChanged, which would
        // report the balloon back as a change.
        const QSignalBlocker blocker(m_scaleSlider);
        m_scaleSlider->setValue(stepOf(shown.scale, minScale, maxScale, scaleSteps));
    }
    // The label shows the balloon's own scale, not the step: 1.23 reads 1.2× while the slider sits
    // at step 7.
    m_scaleLabel->setText(QString::number(shown.scale, 'f', 1) + QStringLiteral("×"));
    // Opacity is read from the colour's alpha channel, the same value the alpha slider writes.
    const double alpha = QColor::fromRgba(shown.color).alphaF();
    {
        const QSignalBlocker blocker(m_alphaSlider);
        m_alphaSlider->setValue(stepOf(alpha, minAlpha, maxAlpha, alphaSteps));
    }
    // An alpha of 0.5 reads 50%.
    m_alphaLabel->setText(QString::number(std::lround(alpha * 100.0)) + QStringLiteral("%"));
}

void ShapeColorPanel::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    m_content->setStyleSheet(SidePanelStyle::styleSheet(theme));
    for (PaletteSwatch *swatch : m_swatches)
        swatch->setOnLightSurface(!theme.isDark);
    update();
}

} // namespace markora
