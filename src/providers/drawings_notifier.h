#pragma once

#include "models/drawing.h"

#include <QList>
#include <QObject>
#include <QString>

namespace markora {

class DatabaseService;

// The drawings of one project, oldest import first. Every operation writes through to the
// store and then reloads the list; changed() follows each reload. Store failures
// (markora::Error) reach the caller and leave the list as it was.
class DrawingsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawingsNotifier)

public:
    // Loads the list at once; a failing first load is only logged and leaves it empty.
    DrawingsNotifier(DatabaseService &db, const QString &projectId, QObject *parent = nullptr);

    QString projectId() const { return m_projectId; }
    QList<Drawing> state() const { return m_state; }

    void load();
    void addDrawing(const Drawing &drawing);
    void updateDrawing(const Drawing &drawing);
    void deleteDrawing(const QString &id);

Q_SIGNALS:
    void changed();

private:
    DatabaseService &m_db;
    const QString m_projectId;
    QList<Drawing> m_state;
};

} // namespace markora
