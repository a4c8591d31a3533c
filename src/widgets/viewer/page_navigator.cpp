/*
 * Builds a translucent pill with a previous button, a page label and a next button, and paints the
 * rounded background itself. The buttons never change the page: they emit pageChosen with the
 * neighbouring index. The owner then calls setPage, which stores the page and count and runs
 * refresh. Refresh sets the label, enables each button and asks the layout to resize the pill.
 */
#include "widgets/viewer/page_navigator.h"

#include "widgets/app_fonts.h"
#include "widgets/viewer/viewer_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace markora {

PageNavigator::PageNavigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"pageNavigator"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);

    m_previous = new ViewerIconButton(u"chevron_left"_s, u"Previous page"_s, 32, this);
    m_previous->setObjectName(u"previousPage"_s);
    m_previous->setIconSize(22);
    m_previous->setIconColor(Qt::white);
    m_previous->setRadius(16);
    // This matches the enabling in refresh, so no index below 0 is ever emitted.
    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        if (m_page > 0)
            Q_EMIT pageChosen(m_page - 1);
    });
    row->addWidget(m_previous);

    m_label = new QLabel(this);
    m_label->setObjectName(u"pageLabel"_s);
    m_label->setFont(AppFonts::inter(13, QFont::DemiBold));
    m_label->setStyleSheet(u"color: white; background: transparent; padding: 0 6px;"_s);
    m_label->setAlignment(Qt::AlignCenter);
    row->addWidget(m_label);

    m_next = new ViewerIconButton(u"chevron_right"_s, u"Next page"_s, 32, this);
    m_next->setObjectName(u"nextPage"_s);
    m_next->setIconSize(22);
    m_next->setIconColor(Qt::white);
    m_next->setRadius(16);
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        // On the last page, e.g. page 2 of 3, 2 < 2 fails and nothing is emitted. A count of 0 or
        // 1 keeps this button off from the start.
        if (m_page < m_pageCount - 1)
            Q_EMIT pageChosen(m_page + 1);
    });
    row->addWidget(m_next);
    // Runs once so the label reads "Page 1 / 1" from the defaults before any setPage.
    refresh();
}

void PageNavigator::setPage(int page, int pageCount)
{
    // No clamping: a page outside 0…count−1 is shown as given, and the buttons follow the
    // comparisons in refresh.
    m_page = page;
    m_pageCount = pageCount;
    refresh();
}

QString PageNavigator::text() const
{
    return u"Page "_s + QString::number(m_page + 1) + u" / "_s + QString::number(m_pageCount);
}

void PageNavigator::refresh()
{
    m_label->setText(text());
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < m_pageCount - 1);
    // The label's width changes with the digit count, e.g. from "Page 9 / 12" to "Page 10 / 12",
    // so the pill's size hint is recomputed.
    updateGeometry();
}

void PageNavigator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px border on pixel centres so it is not cut at the edges. A
    // radius of half the height gives fully round ends.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = pill.height() / 2.0;
    p.setBrush(QColor::fromRgba(background));
    p.setPen(QPen(QColor(255, 255, 255, 36), 1.0));
    p.drawRoundedRect(pill, radius, radius);
}

} // namespace markora
