#pragma once

#include "providers/viewer_state.h"

#include <QObject>
#include <QRgb>
#include <QString>

#include <optional>

namespace markora {

class Preferences;

// The one viewer state of the run. Opening another drawing reuses it, so the tool, the
// placement shape and colour and the layer switches carry over; the placement colour also
// survives a restart through the preferences store.
class ViewerNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerNotifier)

public:
    static QString colorKey() { return QStringLiteral("selectedBalloonColor"); }
    static QString resultColoursKey() { return QStringLiteral("resultColours"); }

    // Reads the stored placement colour at once: the preferences store is local and fast,
    // and reading it here means a colour picked later is never overwritten by a late load.
    explicit ViewerNotifier(Preferences &preferences, QObject *parent = nullptr);

    ViewerState state() const { return m_state; }

    // Every operation replaces the state once.
    void setTool(ToolMode tool);
    void setShape(BalloonShape shape);
    void setColor(QRgb color);
    void setPage(int page);
    void selectBalloon(const std::optional<Balloon> &balloon);
    void selectBalloonAndFocus(const Balloon &balloon);
    void toggleLayer(LayerType layer);
    void toggleLeaderLines();
    void toggleResultColours();
    void loadDrawing(const Drawing &drawing);

Q_SIGNALS:
    void changed();

private:
    void publish(ViewerState state);

    Preferences &m_preferences;
    ViewerState m_state;
};

} // namespace markora
