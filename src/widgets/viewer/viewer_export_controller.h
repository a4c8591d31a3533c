#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <QCoroTask>

class QWidget;

namespace markora {

class AnnotationsNotifier;
struct Balloon;
struct Drawing;
class CanvasLayer;
class SelectedProjectNotifier;
class ViewerActions;
class ViewerExporter;
class ViewerSession;

// The viewer's export commands (the reports, the PDF studio, printing) and the picture of the
// ballooned drawing they put in the reports.
class ViewerExportController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerExportController)

public:
    struct Sources
    {
        ViewerSession &session;
        AnnotationsNotifier &annotations;
        SelectedProjectNotifier &project;
        // The page layer on view (a drawing canvas, or the demo page).
        std::function<CanvasLayer *()> page;
        // Shows a balloon the studio's pre-export check points at.
        std::function<void(const Balloon &)> showBalloon;
        // The project's drawings in sheet order and the balloons of one of them (the reports
        // that cover the whole project).
        std::function<QList<Drawing>()> projectDrawings;
        std::function<QList<Balloon>(const QString &drawingId)> balloonsOf;
    };

    // `host` is the screen: the parent and the owner of the export dialogs.
    ViewerExportController(ViewerActions &actions, Sources sources, QWidget *host);

    ViewerExporter *exporter() const { return m_exporter; }

    // The ballooned drawing as the reports show it: PNG bytes of the whole canvas with its
    // layers at pixel ratio 2, turned like the view; none when the page is not available.
    QCoro::Task<std::optional<QByteArray>> captureDrawing();

private:
    Sources m_sources;
    ViewerExporter *m_exporter = nullptr;
};

} // namespace markora
