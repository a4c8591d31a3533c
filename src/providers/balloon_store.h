#pragma once

#include "models/balloon.h"
#include "models/inspection_data.h"

#include <QList>
#include <QString>

#include <functional>

namespace markora {

// The store calls the balloon list makes. DatabaseWorkspaceStore serves them from
// DatabaseService; tests hand in a store that fails on demand. Failures are thrown.
class BalloonStore
{
public:
    virtual ~BalloonStore() = default;

    virtual QList<Balloon> getBalloonsForDrawing(const QString &drawingId) = 0;
    virtual int getNextBalloonNumber(const QString &drawingId) = 0;
    virtual void insertBalloon(const Balloon &balloon) = 0;
    virtual void updateBalloon(const Balloon &balloon) = 0;
    virtual void deleteBalloon(const QString &id) = 0;
    virtual void syncBalloonsForDrawing(const QString &drawingId, const QList<Balloon> &balloons)
        = 0;
    virtual void upsertInspection(const InspectionData &data) = 0;
    // Runs the writes of one operation as a single transaction: they land together or not at
    // all, and the file is synced once instead of once per row. Not nested, and not around
    // syncBalloonsForDrawing, which has its own.
    virtual void inTransaction(const std::function<void()> &writes) = 0;

protected:
    BalloonStore() = default;
    BalloonStore(const BalloonStore &) = default;
    BalloonStore &operator=(const BalloonStore &) = default;
};

} // namespace markora
