/*
 * Builds a row of four cards, each a large count over a label, one for every inspection summary
 * category, in the order kCards gives. setBalloons computes the counters from a balloon list and
 * rewrites the numbers only when some count has changed. applyTheme gives each card a translucent
 * tint and edge of its category colour, colours the count in it fully, and is rerun on every theme
 * change.
 */
#include "widgets/viewer/viewer_summary.h"

#include "services/inspection/inspection_colors.h"
#include "services/inspection/inspection_evaluation.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace markora {

namespace {

// This order fixes the order of m_counts, m_values, m_labels and m_cards, and the counts are
// packed in the same order in setBalloons.
constexpr std::array<inspection::SummaryCard, 4> kCards {inspection::SummaryCard::total,
    inspection::SummaryCard::critical, inspection::SummaryCard::major,
    inspection::SummaryCard::pass};

} // namespace

ViewerSummary::ViewerSummary(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("viewerSummary"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    for (std::size_t i = 0; i < kCards.size(); ++i) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("summaryCard_%1")
                                .arg(inspection::summaryCardLabel(kCards[i]).toLower()));
        // A plain QWidget paints a style sheet background only with this attribute set.
        card->setAttribute(Qt::WA_StyledBackground);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 14, 12, 14);
        column->setSpacing(4);
        column->setAlignment(Qt::AlignCenter);
        auto *value = new QLabel(QStringLiteral("0"));
        value->setObjectName(QStringLiteral("summaryValue"));
        value->setFont(AppFonts::inter(28, QFont::Bold));
        value->setAlignment(Qt::AlignCenter);
        column->addWidget(value);
        auto *label = new QLabel(inspection::summaryCardLabel(kCards[i]));
        label->setObjectName(QStringLiteral("summaryLabel"));
        label->setFont(AppFonts::inter(12, QFont::Medium));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        // Stretch 1 on every card shares the row's width equally among the four.
        row->addWidget(card, 1);
        m_cards[i] = card;
        m_values[i] = value;
        m_labels[i] = label;
    }
    row->addStretch(0);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ViewerSummary::applyTheme);
    applyTheme();
}

void ViewerSummary::setBalloons(const QList<Balloon> &balloons)
{
    const inspection::SummaryCounters counters = inspection::summaryCounters(balloons);
    const std::array<int, 4> counts {
        counters.total, counters.critical, counters.major, counters.pass};
    // The same counts as last time skip the four setText calls.
    if (counts == m_counts)
        return;
    m_counts = counts;
    for (std::size_t i = 0; i < counts.size(); ++i)
        m_values[i]->setText(QString::number(counts[i]));
}

void ViewerSummary::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    for (std::size_t i = 0; i < kCards.size(); ++i) {
        const QColor colour = inspection::summaryCardColor(kCards[i]);
        QColor tint = colour;
        // The tint is a little stronger on dark themes: alpha 0.10 against 0.07 on light ones.
        tint.setAlphaF(theme.isDark ? 0.10f : 0.07f);
        QColor edge = colour;
        edge.setAlphaF(0.35f);
        m_cards[i]->setStyleSheet(
            QStringLiteral("#%1 { background: %2; border: 1px solid %3;"
                           " border-radius: 12px; }")
                .arg(m_cards[i]->objectName(), cssColor(tint), cssColor(edge)));
        m_values[i]->setStyleSheet(
            QStringLiteral("color: %1; background: transparent; border: none;")
                .arg(cssColor(colour)));
        m_labels[i]->setStyleSheet(
            QStringLiteral("color: %1; background: transparent; border: none;")
                .arg(cssColor(QColor(0x9E, 0x9E, 0x9E))));
    }
}

} // namespace markora
