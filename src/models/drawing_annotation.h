#pragma once

#include "models/enums.h"

#include <QColor>
#include <QList>
#include <QRgb>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace markora {

// A free mark on a drawing page; points are normalised page-canvas fractions. Stored in
// `annotations`.
// Every member has an initialiser, so designated initialisers may leave any of them out.
struct DrawingAnnotation final
{
    QString id = {};
    QString drawingId = {};
    int pageIndex = 0;
    AnnotationType type = AnnotationType::rectangle;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    std::optional<QString> text = {};
    QRgb colorValue = 0xFFFF0000;
    double strokeWidth = 2.0;
    double fontSize = 14.0;
    bool isVisible = true;

    QColor color() const { return QColor::fromRgba(colorValue); }

    // Those drawn and hit on a page: that page's, visible, in list order.
    static QList<DrawingAnnotation> visibleOnPage(
        const QList<DrawingAnnotation> &annotations, int page);

    static DrawingAnnotation fromMap(const QVariantMap &map);
    // Without createdAt and updatedAt; the store adds the times.
    QVariantMap toMap() const;

    bool operator==(const DrawingAnnotation &) const = default;
};

} // namespace markora
