/*
 * Draws the table's horizontal header: paintEvent paints the whole viewport with the band and its
 * 2 px base line, then lets QHeaderView paint each section through paintSection. Section 0 shows a
 * checkbox drawn from m_allChecked, which callers set through setAllChecked. Other sections show
 * the model's header label, elided to fit. A left-button release over section 0 emits
 * checkBoxClicked and is kept from the base class. The viewport repaints whenever the active theme
 * changes.
 */
#include "widgets/inspection/inspection_table_header.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace markora {

InspectionTableHeader::InspectionTableHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("inspectionTableHeader"));
    setAccessibleName(QStringLiteral("Inspection table columns"));
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultAlignment(Qt::AlignCenter);
    // The same height constant is returned by sizeHint, so layouts and the fixed size agree.
    setFixedHeight(height);
    // Colours are read from the theme at paint time, so a repaint is all a theme change needs.
    connect(
        &ActiveTheme::instance(), &ActiveTheme::changed, viewport(), qOverload<>(&QWidget::update));
}

void InspectionTableHeader::setAllChecked(bool checked)
{
    // An unchanged value triggers no repaint.
    if (m_allChecked == checked)
        return;
    m_allChecked = checked;
    viewport()->update();
}

QSize InspectionTableHeader::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), height);
}

void InspectionTableHeader::paintEvent(QPaintEvent *event)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    {
        // The scoped painter ends before QHeaderView::paintEvent starts its own painter on the
        // viewport, since a paint device takes only one active painter at a time.
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), QColor::fromRgba(theme.isDark ? 0xFF0B132B : 0xFF1E293B));
        p.fillRect(QRect(0, viewport()->height() - 2, viewport()->width(), 2),
            QColor::fromRgba(0xFF2563EB));
    }
    QHeaderView::paintEvent(event);
}

void InspectionTableHeader::paintSection(
    QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QPainter &p = *painter;
    p.save();
    // Sections stop 2 px short of the bottom so the base line drawn in paintEvent stays visible
    // under them.
    const QRect cell = rect.adjusted(0, 0, 0, -2);
    p.fillRect(cell, QColor::fromRgba(theme.isDark ? 0xFF0B132B : 0xFF1E293B));
    if (logicalIndex == 0) {
        // A 15 px box centred on the section, the same size as the body's row checkboxes.
        const QRectF box(cell.center().x() - 7, cell.center().y() - 7, 15, 15);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_allChecked) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(0xFF3B82F6));
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QList<QPointF> {{box.left() + 3.3, box.top() + 7.8},
                {box.left() + 6.4, box.top() + 10.8}, {box.left() + 11.7, box.top() + 4.5}});
        } else {
            p.setPen(QPen(QColor::fromRgba(0xFF94A3B8), 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
    } else {
        p.setFont(AppFonts::inter(10.5, QFont::Bold, 0.4));
        p.setPen(QColor::fromRgba(0xFFE2E8F0));
        const QString label
            = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
            p.fontMetrics().elidedText(label, Qt::ElideRight, cell.width() - 4));
    }
    // Faint separators keep the narrow columns readable.
    p.fillRect(
        QRect(rect.right(), rect.top() + 8, 1, rect.height() - 18), QColor(255, 255, 255, 28));
    p.restore();
}

void InspectionTableHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the release is tested, so a press begun elsewhere and released over section 0 also
    // counts; the base class's release handling does not run for it.
    if (event->button() == Qt::LeftButton && logicalIndexAt(event->position().toPoint()) == 0) {
        Q_EMIT checkBoxClicked();
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

} // namespace markora
