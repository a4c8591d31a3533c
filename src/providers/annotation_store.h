#pragma once

#include "models/drawing_annotation.h"

#include <QList>
#include <QString>

namespace markora {

// The store calls the annotation list makes; failures are thrown.
class AnnotationStore
{
public:
    virtual ~AnnotationStore() = default;

    virtual QList<DrawingAnnotation> getAnnotationsForDrawing(const QString &drawingId) = 0;
    virtual void insertAnnotation(const DrawingAnnotation &annotation) = 0;
    virtual void deleteAnnotation(const QString &id) = 0;

protected:
    AnnotationStore() = default;
    AnnotationStore(const AnnotationStore &) = default;
    AnnotationStore &operator=(const AnnotationStore &) = default;
};

} // namespace markora
