/*
 * Converts `annotations` row maps to and from DrawingAnnotation, and picks the annotations that
 * one page shows.
 */
#include "models/drawing_annotation.h"

#include "models/row_reader.h"

using namespace Qt::StringLiterals;

namespace markora {

// Copies the matches in list order; a page with none, or with only hidden ones, gives an empty
// list.
QList<DrawingAnnotation> DrawingAnnotation::visibleOnPage(
    const QList<DrawingAnnotation> &annotations, int page)
{
    QList<DrawingAnnotation> visible;
    for (const DrawingAnnotation &a : annotations) {
        if (a.pageIndex == page && a.isVisible)
            visible.append(a);
    }
    return visible;
}

DrawingAnnotation DrawingAnnotation::fromMap(const QVariantMap &map)
{
    const RowReader r(map, u"annotations"_s);
    // Each fallback equals the member's initialiser, so a row missing a column reads the same as a
    // default-built annotation, and isVisible defaults to shown.
    return DrawingAnnotation {
        .id = r.text(u"id"_s),
        .drawingId = r.text(u"drawingId"_s),
        .pageIndex = r.integerOr(u"pageIndex"_s, 0),
        .type = r.enumOr(u"type"_s, AnnotationType::rectangle),
        .x1 = r.real(u"x1"_s),
        .y1 = r.real(u"y1"_s),
        .x2 = r.real(u"x2"_s),
        .y2 = r.real(u"y2"_s),
        .text = r.optionalText(u"text"_s),
        .colorValue = r.colorOr(u"colorValue"_s, 0xFFFF0000),
        .strokeWidth = r.realOr(u"strokeWidth"_s, 2.0),
        .fontSize = r.realOr(u"fontSize"_s, 14.0),
        .isVisible = r.flag(u"isVisible"_s, 1),
    };
}

QVariantMap DrawingAnnotation::toMap() const
{
    // colorValue is widened to qlonglong so its full unsigned 32-bit value is stored as a plain
    // integer. isVisible is stored as 1 or 0, and an unset text as a null QVariant.
    return {
        {u"id"_s, id},
        {u"drawingId"_s, drawingId},
        {u"pageIndex"_s, pageIndex},
        {u"type"_s, enumName(type)},
        {u"x1"_s, x1},
        {u"y1"_s, y1},
        {u"x2"_s, x2},
        {u"y2"_s, y2},
        {u"text"_s, text ? QVariant(*text) : QVariant()},
        {u"colorValue"_s, qlonglong(colorValue)},
        {u"strokeWidth"_s, strokeWidth},
        {u"fontSize"_s, fontSize},
        {u"isVisible"_s, isVisible ? 1 : 0},
    };
}

} // namespace markora
