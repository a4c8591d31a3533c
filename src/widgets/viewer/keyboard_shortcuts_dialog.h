#pragma once

#include "main/app_export.h"

#include <QDialog>
#include <QHash>
#include <QString>

class QScrollArea;

namespace markora {

class ShortcutBadge;
class ShortcutsNotifier;

// The "Keyboard Shortcuts" dialog: every action of the viewer's key table with its binding.
// Clicking a badge records a new combination for that action (one action at a time); "Reset
// defaults" brings back the default table. Changes go to the shortcuts state holder at once,
// so the viewer uses them at the next key press.
class MARKORA_APP_EXPORT KeyboardShortcutsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardShortcutsDialog)

public:
    explicit KeyboardShortcutsDialog(ShortcutsNotifier &shortcuts, QWidget *parent = nullptr);

    // The action being recorded; empty while none is.
    QString recordingAction() const { return m_recording; }
    ShortcutBadge *badge(const QString &action) const { return m_badges.value(action); }

private:
    void startRecording(const QString &action);
    void stopRecording();
    void record(const QString &action, int key, bool ctrl, bool shift);
    void refresh();

    ShortcutsNotifier &m_shortcuts;
    QString m_recording;
    QHash<QString, ShortcutBadge *> m_badges;
    QScrollArea *m_scroll = nullptr;
};

} // namespace markora
