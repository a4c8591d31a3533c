/*
 * Builds the layers tab as a scrollable column of LayerSwitchRow switches, a leader-line note and
 * one ShapeCard for each balloon shape. A switch click only emits layerToggled,
 * leaderLinesToggled, minimapToggled or resultColoursToggled. The switch shows a new state only
 * when the owner calls the matching set…Shown method. Shape cards work the other way round: a
 * click calls ViewerNotifier::setShape directly, and the notifier's changed signal runs
 * refreshShape to mark the card of the selected shape. Heading, note and hint colours follow the
 * active theme through applyTheme.
 */
#include "widgets/viewer/layer_panel.h"

#include "providers/viewer_notifier.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/viewer/balloon_shape_style.h"
#include "widgets/viewer/layer_switch_row.h"
#include "widgets/viewer/shape_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// The layerHeading property lets applyTheme find every heading with findChildren and restyle it on
// each theme change.
QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("layerHeading", true);
    label->setFont(AppFonts::inter(10.5, QFont::Bold, 0.8));
    return label;
}

} // namespace

LayerPanel::LayerPanel(ViewerNotifier &viewer, QWidget *parent)
    : QWidget(parent)
    , m_viewer(viewer)
{
    setObjectName(u"layerPanel"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; border: none; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 14, 10, 14);
    column->setSpacing(2);

    column->addWidget(heading(u"LAYERS & VISIBILITY"_s));
    column->addSpacing(4);
    // Each call creates, names and appends one row, so the order of the calls below is the order
    // on screen.
    const auto row = [this, column](const QString &objectName, const QString &icon,
                         const QString &title, QRgb color) {
        auto *r = new LayerSwitchRow(icon, title, QColor::fromRgba(color));
        r->setObjectName(objectName);
        column->addWidget(r);
        return r;
    };
    m_minimap = row(u"minimapSwitch"_s, u"map"_s, u"Navigator Minimap (Top-Right)"_s, 0xFF00D4FF);
    // Minimap and result colours start off. The other rows keep LayerSwitchRow's default of on
    // until the owner calls the set…Shown methods.
    m_minimap->setOn(false);
    connect(m_minimap, &QAbstractButton::clicked, this, &LayerPanel::minimapToggled);
    m_balloons = row(u"balloonLayerSwitch"_s, u"adjust"_s, u"Balloons Layer"_s, 0xFFEF4444);
    connect(m_balloons, &QAbstractButton::clicked, this,
        [this] { Q_EMIT layerToggled(LayerType::balloon); });
    m_annotations = row(u"annotationLayerSwitch"_s, u"edit"_s, u"Annotations"_s, 0xFFFB923C);
    connect(m_annotations, &QAbstractButton::clicked, this,
        [this] { Q_EMIT layerToggled(LayerType::annotation); });
    m_dimensions = row(u"dimensionLayerSwitch"_s, u"straighten"_s, u"CAD Dimensions"_s, 0xFF10B981);
    connect(m_dimensions, &QAbstractButton::clicked, this,
        [this] { Q_EMIT layerToggled(LayerType::dimension); });
    m_resultColours
        = row(u"resultColoursSwitch"_s, u"fact_check"_s, u"Result colours"_s, 0xFF16A34A);
    m_resultColours->setToolTip(
        u"Draw every balloon in the colour of its result: pass green, fail red, n/a grey; "
        "pending keeps the balloon's own colour"_s);
    m_resultColours->setOn(false);
    connect(m_resultColours, &QAbstractButton::clicked, this, &LayerPanel::resultColoursToggled);

    column->addSpacing(14);
    column->addWidget(heading(u"LEADER & BOUNDING BOX"_s));
    column->addSpacing(4);
    m_leaderLines
        = row(u"leaderLinesSwitch"_s, u"call_made"_s, u"Leader Lines & Boxes"_s, 0xFFA855F7);
    connect(m_leaderLines, &QAbstractButton::clicked, this, &LayerPanel::leaderLinesToggled);
    m_leaderNote = new QLabel(u"Circle only — Leader lines hidden"_s);
    m_leaderNote->setObjectName(u"leaderLinesNote"_s);
    m_leaderNote->setFont(AppFonts::inter(11, QFont::Medium));
    m_leaderNote->setContentsMargins(36, 0, 0, 2);
    // Hidden at the start to match the leader switch's default of on. setLeaderLinesShown later
    // shows it exactly when the lines are off.
    m_leaderNote->setVisible(false);
    column->addWidget(m_leaderNote);

    column->addSpacing(14);
    auto *shapeHeading = new QHBoxLayout;
    shapeHeading->setContentsMargins(0, 0, 0, 0);
    shapeHeading->addWidget(heading(u"BALLOON & BOX SHAPES"_s), 1);
    auto *hint = new QLabel(u"Ctrl+S"_s);
    hint->setObjectName(u"shapeShortcutHint"_s);
    hint->setFont(AppFonts::inter(10, QFont::DemiBold));
    shapeHeading->addWidget(hint);
    column->addLayout(shapeHeading);
    column->addSpacing(6);

    // Card order and descriptions. Each card's object name is "shapeCard_" followed by the shape's
    // display name in lower case.
    const std::pair<BalloonShape, QString> shapes[] = {
        {BalloonShape::circle, u"Standard ISO/ASME balloon"_s},
        {BalloonShape::square, u"Reference & critical box"_s},
        {BalloonShape::hexagon, u"Special characteristic"_s},
        {BalloonShape::triangle, u"Flag note / deviation"_s},
    };
    for (const auto &[shape, description] : shapes) {
        auto *card = new ShapeCard(shape, description);
        card->setObjectName(u"shapeCard_"_s + BalloonShapeStyle::displayName(shape).toLower());
        // The card pointer is captured; the card lives as long as the content widget it is placed
        // in, which this panel owns through the scroll area.
        connect(card, &QAbstractButton::clicked, this, [this, card] { chooseShape(card); });
        column->addWidget(card);
        column->addSpacing(4);
        m_cards.push_back(card);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    // setWidget turns the background filling on; what lies behind shows through.
    content->setAutoFillBackground(false);

    // Runs now and again on every theme change. It restyles the headings (found by property), the
    // leader note (one colour for dark and one for light) and the Ctrl+S hint, then repaints.
    const auto applyTheme = [this, hint] {
        const AppTheme &theme = ActiveTheme::instance().theme();
        QColor muted = theme.text;
        muted.setAlphaF(0.55f);
        // The search reaches the headings inside the scroll content, because setWidget places the
        // content under the scroll area's viewport, which is a descendant of this panel.
        for (QLabel *label : findChildren<QLabel *>()) {
            if (label->property("layerHeading").toBool())
                label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(cssColor(muted)));
        }
        m_leaderNote->setStyleSheet(u"color: %1; background: transparent;"_s.arg(
            cssColor(QColor::fromRgba(theme.isDark ? 0xFFFBBF24 : 0xFFB45309))));
        QColor hintFill = theme.text;
        hintFill.setAlphaF(0.08f);
        hint->setStyleSheet(u"color: %1; background: %2; border: 1px solid %3;"
                            " border-radius: 5px; padding: 1px 6px;"_s.arg(
                                cssColor(muted), cssColor(hintFill), cssColor(theme.border)));
        update();
    };
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, applyTheme);
    applyTheme();

    // The initial refreshShape call marks the shape already selected before any change arrives.
    connect(&m_viewer, &ViewerNotifier::changed, this, &LayerPanel::refreshShape);
    refreshShape();
}

void LayerPanel::setLayerShown(LayerType layer, bool shown)
{
    switch (layer) {
    case LayerType::balloon:
        m_balloons->setOn(shown);
        break;
    case LayerType::annotation:
        m_annotations->setOn(shown);
        break;
    case LayerType::dimension:
        m_dimensions->setOn(shown);
        break;
    // LayerType::drawing has no switch here, so setLayerShown ignores it.
    case LayerType::drawing:
        // The page is always drawn; the panel has no switch for it.
        break;
    }
}

void LayerPanel::setLeaderLinesShown(bool shown)
{
    m_leaderLines->setOn(shown);
    // The note is visible exactly when leader lines are off.
    m_leaderNote->setVisible(!shown);
}

void LayerPanel::setMinimapShown(bool shown)
{
    m_minimap->setOn(shown);
}

void LayerPanel::setResultColoursShown(bool shown)
{
    m_resultColours->setOn(shown);
}

// Exactly one card is marked when the selected shape is one of the four in the table; otherwise
// none is.
void LayerPanel::refreshShape()
{
    const BalloonShape current = m_viewer.state().selectedShape;
    for (ShapeCard *card : m_cards)
        card->setSelected(card->shape() == current);
}

// Only the notifier is changed here. The card highlight follows through changed and refreshShape,
// and the toast names the shape and repeats its card's description.
void LayerPanel::chooseShape(const ShapeCard *card)
{
    m_viewer.setShape(card->shape());
    AppToast::golden(this, u"Active Shape: "_s + BalloonShapeStyle::displayName(card->shape()),
        card->description(), std::nullopt, BalloonShapeStyle::iconName(card->shape()));
}

} // namespace markora
