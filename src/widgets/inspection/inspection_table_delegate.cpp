/*
 * Paints every cell of the inspection table by hand, reading the row's balloon through the model's
 * balloonAt and the model's own id-based selection, and taking colours from the active theme on
 * every paint. paint fills the row background, then switches on the column to draw a number disc,
 * limit pill, verdict-coloured sample, sign-off boxes, status badge, icons or plain text, and adds
 * a focus frame last. The static hit tests signOffAt and actionAt reuse the geometry helpers
 * signOffBox and actionBox that paint draws with, so a click maps to the shape under it. Editing
 * uses a frameless QLineEdit only for columns the model reports as text-editable; setEditorData
 * fills it once and setModelData hands the typed text to the model's setData.
 */
#include "widgets/inspection/inspection_table_delegate.h"

#include "models/enum_names.h"
#include "services/inspection/inspection_colors.h"
#include "services/inspection/inspection_evaluation.h"
#include "services/inspection/inspection_table_rules.h"
#include "services/inspection/limit_rule.h"
#include "services/recognition/gdt_catalogue.h"
#include "services/recognition/gdt_symbol_painter.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/inspection/inspection_table_model.h"
#include "widgets/material_icon.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

using Model = InspectionTableModel;

// Takes the colour by value, so the caller's colour keeps its alpha; alpha is a fraction from 0 to
// 1.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}

// Field order matters: rowColors fills it positionally as even, odd, selected, text, muted, line.
struct RowColors
{
    QColor even, odd, selected, text, muted, line;
};

// Picked again on every paint, so a theme switch shows on the next repaint with no cached palette
// to refresh. Only the dark selection colour is translucent (alpha 0.4), which is why paint lays
// it over the odd-row colour first.
RowColors rowColors(const AppTheme &theme)
{
    if (theme.isDark) {
        return {rgba(0xFF0F172A), rgba(0xFF141E33), withAlpha(rgba(0xFF1E3A8A), 0.4),
            rgba(0xFFE2E8F0), rgba(0xFF94A3B8), rgba(0xFF1E293B)};
    }
    return {rgba(0xFFF8FAFC), rgba(0xFFFFFFFF), rgba(0xFFDBEAFE), rgba(0xFF0F172A),
        rgba(0xFF64748B), rgba(0xFFE2E8F0)};
}

// Each font is built on the first call and reused after that; the three functions differ only in
// size, weight and the last argument.
const QFont &cellFont()
{
    static const QFont font = AppFonts::inter(12);
    return font;
}

const QFont &boldFont()
{
    static const QFont font = AppFonts::inter(12, QFont::Bold);
    return font;
}

const QFont &badgeFont()
{
    static const QFont font = AppFonts::inter(10.5, QFont::Bold, 0.3);
    return font;
}

void drawText(QPainter &p, const QRect &rect, const QString &text, const QColor &color,
    const QFont &font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, int(align) | Qt::TextSingleLine, text);
}

// The em dash is the table's marker for "no value", drawn at 35% of the text colour's alpha.
void drawEmpty(QPainter &p, const QRect &rect, const QColor &text)
{
    drawText(p, rect, u"—"_s, withAlpha(text, 0.35), cellFont());
}

// A rounded pill centred in the cell.
QRectF pill(const QRect &cell, qreal width, qreal height)
{
    // QRect::center rounds down, so for a cell spanning x 0 to 39 the centre is 19 and a 15-wide
    // pill starts at 19 - 7.5 + 0.5 = 12.
    return QRectF(cell.center().x() - width / 2.0 + 0.5, cell.center().y() - height / 2.0 + 0.5,
        width, height);
}

QRect textArea(const QRect &cell)
{
    // Text sits 6 px in from the left edge and 4 px from the right.
    return cell.adjusted(6, 0, -4, 0);
}

// The tick points are fractions of the box, so the mark scales with it; the unchecked outline is
// inset half a pixel so the 1.4 px pen stays inside the box.
void drawCheckBox(QPainter &p, const QRectF &box, bool checked, const QColor &outline)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(0xFF3B82F6));
        p.drawRoundedRect(box, 3, 3);
        QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QPointF a(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        const QPointF b(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
        const QPointF c(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        p.drawPolyline(QList<QPointF> {a, b, c});
    } else {
        p.setPen(QPen(outline, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

// Three 14 px boxes with 3 px gaps span 48 px, centred on the cell. With a centre x of 50 the left
// edge is 50 - 24 + 0.5 = 26.5, so the boxes start at 26.5, 43.5 and 60.5.
QRectF signOffBox(const QRect &cell, int which)
{
    constexpr qreal size = 14;
    constexpr qreal gap = 3;
    const qreal total = 3 * size + 2 * gap;
    const qreal left = cell.center().x() - total / 2.0 + 0.5;
    return QRectF(left + which * (size + gap), cell.center().y() - size / 2.0 + 0.5, size, size);
}

// Two 24 px boxes 2 px apart, the first ending just left of centre. With a centre x of 50, box 0
// spans 25.5 to 49.5 and box 1 spans 51.5 to 75.5.
QRectF actionBox(const QRect &cell, int which)
{
    constexpr qreal size = 24;
    const qreal left = cell.center().x() - size + 0.5 - 1;
    return QRectF(left + which * (size + 2), cell.center().y() - size / 2.0 + 0.5, size, size);
}

} // namespace

InspectionTableDelegate::InspectionTableDelegate(const InspectionTableModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

// Each hit area grows 1.5 px sideways, half the 3 px gap, so neighbours meet without overlapping;
// where they share an edge, the lower index wins because it is tested first. The extra 4 px above
// and below makes the small boxes easier to hit.
int InspectionTableDelegate::signOffAt(const QRect &cell, const QPoint &pos)
{
    for (int i = 0; i < 3; ++i) {
        if (signOffBox(cell, i).adjusted(-1.5, -4, 1.5, 4).contains(pos))
            return i;
    }
    return -1;
}

// Unlike signOffAt there is no padding, so a point in the 2 px gap between the buttons gives -1.
int InspectionTableDelegate::actionAt(const QRect &cell, const QPoint &pos)
{
    for (int i = 0; i < 2; ++i) {
        if (actionBox(cell, i).contains(pos))
            return i;
    }
    return -1;
}

// Width comes from the shared column table and height is the fixed rowHeight; the index's column
// must exist in inspection::tableColumns.
QSize InspectionTableDelegate::sizeHint(
    const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return QSize(inspection::tableColumns().at(index.column()).width, rowHeight);
}

void InspectionTableDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QPainter &p = *painter;
    const AppTheme &theme = ActiveTheme::instance().theme();
    const RowColors colors = rowColors(theme);
    // balloonAt maps the view row through the model's shown-row list, so index.row() must be
    // within rowCount.
    const Balloon &balloon = m_model.balloonAt(index.row());
    const std::optional<InspectionData> &record = balloon.inspectionData;
    const QRect cell = option.rect;
    const int column = index.column();
    // Selection is the model's set of balloon ids, not the view's selection model, so it is tested
    // by id and stays in place when filtering changes the rows.
    const bool selected = m_model.selection().contains(balloon.id);

    // save and restore bracket every clip, pen, brush, font and render hint set below, so each
    // cell starts from the painter's prior state.
    p.save();
    p.setClipRect(cell);
    // Row background: alternate, or the selection colour with its left bar in the first cell.
    if (selected) {
        if (theme.isDark)
            p.fillRect(cell, colors.odd);
        p.fillRect(cell, colors.selected);
    } else {
        p.fillRect(cell, index.row() % 2 == 0 ? colors.even : colors.odd);
    }
    // cell.bottom() is the last pixel row inside the cell, so this 1 px line lies within the clip.
    p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), colors.line);
    // Drawn only in the check column so a selected row gets one bar at its far left rather than
    // one per cell.
    if (selected && column == Model::colCheck)
        p.fillRect(QRectF(cell.left(), cell.top(), 3.5, cell.height()), rgba(0xFF3B82F6));

    // Computed for every column, even those drawn as graphics; several cases compare it with the
    // em dash that cellText returns for a missing value.
    const QString text = Model::cellText(balloon, column);
    const QRect area = textArea(cell);
    switch (column) {
    case Model::colCheck:
        drawCheckBox(p, pill(cell, 15, 15), selected, colors.muted);
        break;
    case Model::colNo: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(balloon.color));
        p.drawEllipse(pill(cell, 26, 26));
        // wantsDarkDigits decides between black and white digits for the balloon's own fill
        // colour.
        drawText(p, cell, text,
            inspection::wantsDarkDigits(balloon.color) ? QColor(Qt::black) : QColor(Qt::white),
            badgeFont(), Qt::AlignCenter);
        break;
    }
    case Model::colZone:
        drawText(p, cell, text, colors.muted, cellFont(), Qt::AlignCenter);
        break;
    case Model::colCallout: {
        // The bold font is set before fontMetrics is read, so elision measures the same font that
        // draws the text.
        p.setFont(boldFont());
        p.setPen(colors.text);
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            p.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
        break;
    }
    case Model::colMin:
    case Model::colMax: {
        const QColor tone = rgba(column == Model::colMin ? 0xFF0284C7 : 0xFF16A34A);
        // cellText returns the em dash when the bound is empty or there is no record, so no pill
        // is drawn.
        if (text == u"—"_s) {
            drawEmpty(p, area, colors.text);
            break;
        }
        p.setRenderHint(QPainter::Antialiasing);
        // Limits that disagree with their tolerances (older records) are marked, never
        // silently changed: an amber frame and a warning sign; the tooltip says how to fix.
        const bool stale
            = balloon.inspectionData && inspection::limitsDisagree(*balloon.inspectionData);
        p.setPen(stale ? QPen(rgba(0xFFD97706), 1.5) : QPen(Qt::NoPen));
        p.setBrush(withAlpha(stale ? rgba(0xFFD97706) : tone, 0.12));
        // The pill is inset 4 px sideways and 8 px vertically; when stale, the text area loses 12
        // px on the right to leave room for the warning icon.
        p.drawRoundedRect(QRectF(cell).adjusted(4, 8, -4, -8), 4, 4);
        drawText(
            p, stale ? cell.adjusted(0, 0, -12, 0) : cell, text, tone, boldFont(), Qt::AlignCenter);
        if (stale) {
            MaterialIcon::paint(p, u"warning"_s,
                QRectF(cell.right() - 19, cell.center().y() - 6, 12, 12), rgba(0xFFD97706));
        }
        break;
    }
    case Model::colType: {
        if (text == u"—"_s)
            drawEmpty(p, area, colors.text);
        else
            drawText(p, area.adjusted(0, 0, -12, 0), text, colors.text, cellFont());
        // The drop-down arrow is drawn even when no type is set, and the text area is narrowed by
        // 12 px so text never runs under it.
        MaterialIcon::paint(p, u"arrow_drop_down"_s,
            QRectF(cell.right() - 16, cell.center().y() - 7, 14, 14), colors.muted);
        break;
    }
    case Model::colGdt: {
        // A type stored in the inspection record takes precedence over the balloon's own
        // gdtSymbol.
        const std::optional<GdtSymbol> symbol
            = record && record->gdtType ? record->gdtType : balloon.gdtSymbol;
        if (!symbol) {
            drawText(p, cell, u"—"_s, withAlpha(colors.text, 0.35), cellFont(), Qt::AlignCenter);
            break;
        }
        p.setRenderHint(QPainter::Antialiasing);
        GdtSymbolPainter::paint(
            p, *symbol, pill(cell, 20, 20), GdtCatalogue::categoryColor(*symbol));
        break;
    }
    case Model::colIcl: {
        // Badge colours and the code in text both come from effectiveCriticality, so colour and
        // label always agree.
        const inspection::CriticalityBadgeColors badge
            = inspection::criticalityBadgeColors(inspection::effectiveCriticality(balloon));
        const QRectF box = pill(cell, 36, 18);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(badge.border, 1));
        p.setBrush(badge.background);
        p.drawRoundedRect(box, 4, 4);
        drawText(p, box.toAlignedRect(), text, badge.text, badgeFont(), Qt::AlignCenter);
        break;
    }
    case Model::colS1:
    case Model::colS2:
    case Model::colS3:
    case Model::colS4:
    case Model::colS5: {
        if (text.isEmpty()) {
            drawEmpty(p, area, colors.text);
            break;
        }
        // Without a record the verdict is none. Either colour may be absent: no background means
        // no rounded fill, and a text colour, when present, also switches the text to bold.
        const inspection::SampleCellColors sample = inspection::sampleCellColors(
            record ? inspection::samplePass(text, *record) : inspection::SampleVerdict::none);
        if (sample.background) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(*sample.background);
            p.drawRoundedRect(QRectF(cell).adjusted(2, 6, -2, -6), 4, 4);
        }
        drawText(p, cell.adjusted(3, 0, -3, 0), text, sample.text.value_or(colors.text),
            sample.text ? boldFont() : cellFont(), Qt::AlignCenter);
        break;
    }
    case Model::colCpk: {
        // With no Cpk value the cell text, possibly the em dash, is drawn faded; otherwise
        // cpkColor picks the colour from the value.
        const std::optional<double> cpk = record ? inspection::computeCpk(*record) : std::nullopt;
        if (!cpk)
            drawText(p, cell, text, withAlpha(colors.text, 0.35), cellFont(), Qt::AlignCenter);
        else
            drawText(p, cell, text, inspection::cpkColor(*cpk), boldFont(), Qt::AlignCenter);
        break;
    }
    case Model::colSignOff: {
        // Without a record all three flags are false. Index order 0, 1, 2 matches signOffAt and
        // the model's toggleSignOff.
        const bool flags[] = {record && record->signOffInspector, record && record->signOffQE,
            record && record->signOffCustomer};
        const QString letters[] = {u"I"_s, u"Q"_s, u"C"_s};
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 3; ++i) {
            const QRectF box = signOffBox(cell, i);
            if (flags[i]) {
                p.setPen(Qt::NoPen);
                p.setBrush(rgba(0xFF16A34A));
            } else {
                p.setPen(QPen(colors.muted, 1));
                p.setBrush(Qt::NoBrush);
            }
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            drawText(p, box.toAlignedRect(), letters[i],
                flags[i] ? QColor(Qt::white) : colors.muted, AppFonts::inter(9, QFont::Bold),
                Qt::AlignCenter);
        }
        break;
    }
    case Model::colStatus: {
        const InspectionStatus status = inspection::effectiveStatus(balloon);
        const inspection::StatusBadgeColors badge = inspection::statusBadgeColors(status);
        // Inset 6 px sideways and 7 px vertically; a corner radius of half the height makes a
        // capsule. The text is kept 18 px from the left for the dot and 14 px from the right for
        // the arrow.
        const QRectF box = QRectF(cell).adjusted(6, 7, -6, -7);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(badge.dotAndBorder, 0.6), 1));
        p.setBrush(theme.isDark ? badge.darkBackground : badge.lightBackground);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(badge.dotAndBorder);
        p.drawEllipse(QPointF(box.left() + 11, box.center().y()), 3.5, 3.5);
        const QColor fg = theme.isDark ? badge.darkText : badge.lightText;
        drawText(
            p, box.toAlignedRect().adjusted(18, 0, -14, 0), text, fg, badgeFont(), Qt::AlignCenter);
        MaterialIcon::paint(
            p, u"arrow_drop_down"_s, QRectF(box.right() - 16, box.center().y() - 7, 14, 14), fg);
        // The verdict the measurements give, where it differs from the chosen status: a dot
        // in its colour at the badge's end, named in the tooltip.
        if (const std::optional<InspectionStatus> proposed = m_model.proposedStatus(index.row())) {
            const QPointF centre(box.right() - 1, box.top() + 1);
            p.setPen(QPen(theme.surface, 1.5));
            p.setBrush(inspection::statusMenuColor(*proposed));
            p.drawEllipse(centre, 4.5, 4.5);
        }
        break;
    }
    case Model::colActions: {
        // Icons are inset 4 px inside the 24 px action boxes, the same boxes actionAt and
        // helpEvent use for hits and tooltips.
        MaterialIcon::paint(
            p, u"visibility"_s, actionBox(cell, 0).adjusted(4, 4, -4, -4), rgba(0xFF0284C7));
        MaterialIcon::paint(
            p, u"delete_outline"_s, actionBox(cell, 1).adjusted(4, 4, -4, -4), rgba(0xFFDC2626));
        break;
    }
    case Model::colNominal:
        if (text.isEmpty())
            drawEmpty(p, area, colors.text);
        else
            drawText(p, area, text, colors.text, boldFont());
        break;
    // cellText always gives a method name, falling back to a default, so no empty-value case is
    // needed here.
    case Model::colMethod:
        drawText(p, area, text, colors.text, cellFont());
        break;
    default:
        if (text.isEmpty())
            drawEmpty(p, area, colors.text);
        else
            drawText(p, area, text, colors.text, cellFont());
        break;
    }

    // The keyboard's cell: the one typing, Enter and Tab act on.
    if (option.state & QStyle::State_HasFocus) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(rgba(0xFF3B82F6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(cell).adjusted(1, 1, -1.5, -1.5));
    }
    p.restore();
}

QWidget *InspectionTableDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Returning nullptr for other columns means the view opens no editor there, even if asked to
    // edit.
    if (!InspectionTableModel::isTextEditable(index.column()))
        return nullptr;
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(u"cellEditor"_s);
    editor->setFrame(false);
    editor->setFont(cellFont());
    // Colours are read from the theme when the editor is created, so an open editor keeps its look
    // through a theme switch.
    const AppTheme &theme = ActiveTheme::instance().theme();
    editor->setStyleSheet(AppFonts::scaledStyleSheet(
        u"QLineEdit { background: %1; color: %2; border: 1.5px solid %3; border-radius: 4px;"
        " padding: 0 3px; font-size: 12px; }"_s.arg(
            cssColor(theme.inputFill), cssColor(theme.text), cssColor(rgba(0xFF3B82F6)))));
    return editor;
}

QString InspectionTableDelegate::actionName(int which)
{
    // Any value other than 0 gives the delete text; actionAt only yields 0 or 1 for a hit.
    return which == 0 ? u"View characteristic parameter"_s : u"Delete balloon"_s;
}

bool InspectionTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Passing the action box as the tooltip's rectangle lets QToolTip hide the text once the
    // pointer leaves that button.
    if (event->type() == QEvent::ToolTip && index.column() == Model::colActions) {
        const int which = actionAt(option.rect, event->pos());
        if (which >= 0) {
            QToolTip::showText(event->globalPos(), actionName(which), view,
                actionBox(option.rect, which).toAlignedRect());
            return true;
        }
        // Off both buttons the event is still consumed after hiding any tooltip, so the base class
        // shows nothing for this column.
        QToolTip::hideText();
        return true;
    }
    // Other columns fall back to the base class, which shows the model's ToolTipRole text.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void InspectionTableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Editors made by createEditor are always QLineEdit; anything else is left alone.
    auto *field = qobject_cast<QLineEdit *>(editor);
    if (!field)
        return;
    // While editing, a new list from outside must not overwrite what is being typed.
    if (field->property("filled").toBool())
        return;
    // createEditor makes a fresh editor for each edit, so this property starts unset and only the
    // first call fills the field.
    field->setProperty("filled", true);
    field->setText(index.data(Qt::EditRole).toString());
    // As in a spreadsheet: the first key typed replaces the cell's text.
    field->selectAll();
}

void InspectionTableDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The raw text is passed on; trimming and validation happen in the model's commitText.
    if (auto *field = qobject_cast<QLineEdit *>(editor))
        model->setData(index, field->text(), Qt::EditRole);
}

void InspectionTableDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect cell = option.rect;
    // editorWidth is raised to at least 30 (it is 0 for non-text columns), then capped at the cell
    // width minus 2. For a 60 px cell at x 100 and a width of 36, the editor starts at 100 + 12 =
    // 112, and a 28 px editor in a 36 px row sits 4 px below the top.
    const int width = std::min(
        cell.width() - 2, std::max(InspectionTableModel::editorWidth(index.column()), 30));
    editor->setGeometry(cell.left() + (cell.width() - width) / 2,
        cell.top() + (cell.height() - editorHeight) / 2, width, editorHeight);
}

} // namespace markora
