/*
 * Shows one revision entry as a timeline row. A layout holds the description, the author and date
 * line, and a delete button, set in from the left by kRail. paintEvent fills that left margin with
 * the coloured dot, the rev inside it and a line down to the next row. The delete button only
 * emits deleteRequested, leaving the list change to whoever listens.
 */
#include "widgets/revisions/revision_timeline_row.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/title_bar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace markora {

namespace {

constexpr int kRail = 44; // width of the dot column
// Top offset shared by the dot in paintEvent and the text column, so the description's first line
// starts level with the dot.
constexpr int kDotTop = 6;

// Builds an icon-and-text line in one colour. The text is plain, so markup in an author name shows
// as typed.
QHBoxLayout *iconLine(const QString &icon, const QString &text, const QString &objectName,
    const QColor &color, qreal dpr)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    auto *glyph = new QLabel;
    glyph->setPixmap(MaterialIcon::pixmap(icon, 14, color, dpr));
    row->addWidget(glyph);
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::inter(12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
    row->addWidget(label);
    return row;
}

} // namespace

RevisionTimelineRow::RevisionTimelineRow(
    const RevisionEntry &entry, const QColor &color, bool last, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_color(color)
    , m_last(last)
{
    setObjectName(QStringLiteral("revisionRow"));
    const AppTheme &theme = ActiveTheme::instance().theme();
    QColor muted = theme.text;
    muted.setAlphaF(0.65f);
    const qreal dpr = devicePixelRatioF();

    auto *row = new QHBoxLayout(this);
    // The last row has no bottom gap, since no line runs down from it.
    row->setContentsMargins(kRail, 0, 0, last ? 0 : 14);
    row->setSpacing(8);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, kDotTop, 0, 0);
    column->setSpacing(4);
    // A blank description shows as a muted italic placeholder rather than an empty line.
    const QString description = entry.description.trimmed();
    auto *title
        = new QLabel(description.isEmpty() ? QStringLiteral("(no description)") : description);
    title->setObjectName(QStringLiteral("revisionDescription"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont titleFont
        = AppFonts::inter(13.5, description.isEmpty() ? QFont::Medium : QFont::DemiBold);
    titleFont.setItalic(description.isEmpty());
    title->setFont(titleFont);
    if (description.isEmpty())
        title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    column->addWidget(title);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(14);
    meta->addLayout(iconLine(QStringLiteral("person"),
        entry.author.trimmed().isEmpty() ? QStringLiteral("Unknown") : entry.author,
        QStringLiteral("revisionAuthor"), muted, dpr));
    meta->addLayout(iconLine(QStringLiteral("calendar_today"), dateText(entry.date),
        QStringLiteral("revisionDate"), muted, dpr));
    meta->addStretch(1);
    column->addLayout(meta);
    row->addLayout(column, 1);

    auto *remove
        = new IconButton(QStringLiteral("delete_outline"), QStringLiteral("Delete revision"));
    remove->setObjectName(QStringLiteral("deleteRevisionButton"));
    remove->setIconColor(QColor::fromRgba(0xFFEF4444));
    connect(remove, &QToolButton::clicked, this, &RevisionTimelineRow::deleteRequested);
    row->addWidget(remove, 0, Qt::AlignTop);
}

QString RevisionTimelineRow::dateText(const QDateTime &date)
{
    // An invalid date gives an empty string.
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

void RevisionTimelineRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dot is centred in the rail, then shifted 4 px left, with its top at kDotTop.
    const QRectF dot((kRail - kDot) / 2.0 - 4, kDotTop, kDot, kDot);
    // The line runs through the row's 14 px bottom margin to its lower edge. With no spacing
    // between rows, it reaches the next row; the last row draws none.
    if (!m_last) {
        QColor line = m_color;
        line.setAlphaF(0.35f);
        p.setPen(QPen(line, 2));
        p.drawLine(
            QPointF(dot.center().x(), dot.bottom() + 2), QPointF(dot.center().x(), height()));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(dot);
    const QString rev = m_entry.rev;
    // Revs longer than 3 characters use a smaller font, and anything still wider than the dot less
    // 4 px is cut with an ellipsis.
    QFont font = AppFonts::inter(rev.size() > 3 ? 9 : 10.5, QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(
        dot, Qt::AlignCenter, QFontMetricsF(font).elidedText(rev, Qt::ElideRight, dot.width() - 4));
}

} // namespace markora
