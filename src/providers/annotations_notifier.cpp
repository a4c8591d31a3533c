/*
 * Keeps the annotation list of one drawing in step with an AnnotationStore. Every add and delete
 * writes to the store first and then reloads the whole list. publish replaces the state and emits
 * changed. newAnnotation only builds a value; it reaches the store once it is passed to
 * addAnnotation.
 */
#include "providers/annotations_notifier.h"

#include "common/logging.h"
#include "providers/annotation_store.h"
#include "providers/annotation_style.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace markora {

AnnotationsNotifier::AnnotationsNotifier(
    AnnotationStore &store, const QString &drawingId, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_drawingId(drawingId)
{
    try {
        load();
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "Annotations of" << drawingId << "could not be loaded:" << e.what();
    }
}

QList<DrawingAnnotation> AnnotationsNotifier::visibleAnnotations(int page) const
{
    return DrawingAnnotation::visibleOnPage(m_state, page);
}

DrawingAnnotation AnnotationsNotifier::newAnnotation(AnnotationType type, int pageIndex, double x1,
    double y1, double x2, double y2, const std::optional<QString> &text)
{
    const QString prefix = m_drawingId + u"_ann_"_s;
    // The predicate reports whether the id built from a candidate stamp is already in the list,
    // e.g. drawing "d1" and stamp 17 give "d1_ann_17".
    const qint64 stamp = m_stamp.next([&](qint64 candidate) {
        const QString id = prefix + QString::number(candidate);
        return std::any_of(m_state.cbegin(), m_state.cend(),
            [&](const DrawingAnnotation &a) { return a.id == id; });
    });
    constexpr AnnotationStyle style = AnnotationStyle::fixed();
    return DrawingAnnotation {
        .id = prefix + QString::number(stamp),
        .drawingId = m_drawingId,
        .pageIndex = pageIndex,
        .type = type,
        .x1 = x1,
        .y1 = y1,
        .x2 = x2,
        .y2 = y2,
        .text = text,
        .colorValue = style.color,
        .strokeWidth = style.strokeWidth,
        .fontSize = style.fontSize,
        .isVisible = true,
    };
}

void AnnotationsNotifier::load()
{
    publish(m_store.getAnnotationsForDrawing(m_drawingId));
}

void AnnotationsNotifier::addAnnotation(const DrawingAnnotation &annotation)
{
    // If insertAnnotation throws, load is skipped and the list stays as it was.
    m_store.insertAnnotation(annotation);
    load();
}

void AnnotationsNotifier::deleteAnnotation(const QString &id)
{
    m_store.deleteAnnotation(id);
    load();
}

void AnnotationsNotifier::publish(QList<DrawingAnnotation> annotations)
{
    m_state = std::move(annotations);
    // changed is emitted on every publish, even when the reloaded list equals the old one.
    Q_EMIT changed();
}

} // namespace markora
