#pragma once

#include "main/app_export.h"

#include "models/revision_entry.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <optional>

class QDateEdit;
class QLineEdit;

namespace markora {

// "New Revision": rev, author, description and date of one revision history entry.
class MARKORA_APP_EXPORT NewRevisionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewRevisionDialog)

public:
    // The years the date picker offers.
    static QDate minimumDate() { return {2000, 1, 1}; }
    static QDate maximumDate() { return {2100, 1, 1}; }

    explicit NewRevisionDialog(QWidget *parent = nullptr);

    // Shows the dialog and waits: the entry when answered with "Add", nothing otherwise. The
    // texts are trimmed; a blank rev is the caller's to refuse.
    static std::optional<RevisionEntry> ask(QWidget *parent);

    RevisionEntry entry() const;

private:
    QLineEdit *m_rev = nullptr;
    QLineEdit *m_author = nullptr;
    QLineEdit *m_description = nullptr;
    QDateEdit *m_dateEdit = nullptr;
    // Now until a date is picked; a picked date has no time of day.
    QDateTime m_date;
};

} // namespace markora
