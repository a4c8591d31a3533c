#pragma once

#include "main/app_export.h"

#include "models/drawing.h"

#include <QColor>
#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace markora {

class ProgressRing;

// A drawing's revision history as a timeline, newest first. Entries are added and removed on a
// working copy; nothing is stored until "Save", which hands the changed drawing to the save
// action. "Cancel" drops every change.
class MARKORA_APP_EXPORT RevisionHistoryDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevisionHistoryDialog)

public:
    // Stores the changed drawing; throws markora::Error when it cannot.
    using SaveAction = std::function<void(const Drawing &drawing)>;

    // The dot colour of the entry at a position of the shown list; repeats every 8 entries.
    static QColor timelineColor(int position);
    // "1 revision", "0 revisions", "3 revisions".
    static QString countText(int count);

    RevisionHistoryDialog(Drawing drawing, SaveAction save, QWidget *parent = nullptr);

    // The entries as shown, newest first.
    const QList<RevisionEntry> &workingCopy() const { return m_entries; }
    bool isSaving() const { return m_saving; }

    // Asks for a new entry with the "New Revision" dialog.
    void openNewRevision();
    // Puts an entry at the top unless its rev is blank; returns whether it did.
    bool addEntry(const RevisionEntry &entry);
    void removeEntry(int position);
    void save();

private:
    void rebuild();
    void setSaving(bool saving);

    Drawing m_drawing;
    SaveAction m_save;
    QList<RevisionEntry> m_entries;
    bool m_saving = false;

    QLabel *m_count = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_timeline = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_saveButton = nullptr;
    ProgressRing *m_saveRing = nullptr;
};

} // namespace markora
