#pragma once

#include "models/drawing_annotation.h"
#include "models/enums.h"
#include "providers/creation_stamp.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace markora {

class AnnotationStore;

// The free annotations of one drawing, in store order (oldest first). Annotations are only
// added and deleted; each change goes through to the store and the list is read back.
// Store failures (markora::Error) reach the caller and leave the list as it was.
class AnnotationsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnnotationsNotifier)

public:
    // Loads the list at once; a failing first load is only logged and leaves it empty.
    AnnotationsNotifier(
        AnnotationStore &store, const QString &drawingId, QObject *parent = nullptr);

    QList<DrawingAnnotation> state() const { return m_state; }
    QString drawingId() const { return m_drawingId; }

    // Those drawn and hit on the given page, in list order.
    QList<DrawingAnnotation> visibleAnnotations(int page) const;

    // A new annotation of this drawing in the fixed style, with a fresh id. Points are
    // normalised; a text annotation passes its anchor as both points.
    DrawingAnnotation newAnnotation(AnnotationType type, int pageIndex, double x1, double y1,
        double x2, double y2, const std::optional<QString> &text = std::nullopt);

    void load();
    void addAnnotation(const DrawingAnnotation &annotation);
    void deleteAnnotation(const QString &id);

Q_SIGNALS:
    void changed();

private:
    void publish(QList<DrawingAnnotation> annotations);

    AnnotationStore &m_store;
    const QString m_drawingId;
    QList<DrawingAnnotation> m_state;
    CreationStamp m_stamp;
};

} // namespace markora
