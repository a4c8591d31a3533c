#pragma once

#include "main/app_export.h"

#include "models/drawing_annotation.h"
#include "models/enums.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>

#include <optional>

class QPainter;

namespace markora {

// Draws free annotations in canvas units through the painter's transform: texts on a
// rounded white box with a white glow, arrows with an open head, highlighted areas and
// dashed rectangles, then the preview of a drag in progress. It keeps nothing between paints
// unless handed a glow cache, and draws on any painter (the view, report pictures, printed
// pages).
class MARKORA_APP_EXPORT AnnotationPainter final
{
public:
    static constexpr QRgb previewColor = 0xFFFF0000;
    static constexpr double arrowHeadLength = 14.0;
    static constexpr double arrowHeadSpread = 0.45; // radians either side of the shaft

    // A drag in progress: what it will add and where, in canvas units.
    struct Preview
    {
        AnnotationType type = AnnotationType::arrow;
        QPointF start;
        QPointF end;
    };

    // A text's glow as an image and where it lies relative to the text's anchor.
    struct Glow
    {
        QImage image;
        QRectF bounds;
    };

    // The glows of a layer that repaints often: blurring is the costly part of a paint, and a
    // pan or a small zoom draws the same glows again.
    class GlowCache final
    {
    public:
        static constexpr qsizetype maxEntries = 256;
        Glow find(const QString &key) const;
        void insert(const QString &key, const Glow &glow);

    private:
        QHash<QString, Glow> m_glows;
    };

    // The annotations in list order, each on top of the earlier ones, then the preview.
    // Callers pass what is drawn: the page's visible annotations.
    static void paint(QPainter &painter, const QList<DrawingAnnotation> &annotations,
        const std::optional<Preview> &preview = std::nullopt, GlowCache *cache = nullptr);

    // For pictures of a page (reports): the visible annotations of that page, with the
    // 1200 x 900 canvas mapped onto target. The painter's state is left as it was.
    static void paintPage(QPainter &painter, const QList<DrawingAnnotation> &annotations, int page,
        const QRectF &target);

    static void paintAnnotation(
        QPainter &painter, const DrawingAnnotation &annotation, GlowCache *cache = nullptr);

    // The laid-out size of a text annotation's text (width, height) at a font size.
    static QSizeF textSize(const QString &text, double fontSize);
    // The rounded box behind a text whose lower left corner is the anchor.
    static QRectF textBox(const QPointF &anchor, const QSizeF &textSize);
};

} // namespace markora
