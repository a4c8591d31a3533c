#pragma once

#include "main/app_export.h"

#include "models/revision_entry.h"

#include <QColor>
#include <QWidget>

namespace markora {

// One entry of the revision timeline: a coloured dot with the rev in it, joined to the next
// entry by a line, then description, author and date, and a delete button.
class MARKORA_APP_EXPORT RevisionTimelineRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevisionTimelineRow)

public:
    static constexpr int kDot = 30;

    RevisionTimelineRow(
        const RevisionEntry &entry, const QColor &color, bool last, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // dd-MM-yyyy, as the timeline shows it.
    static QString dateText(const QDateTime &date);

Q_SIGNALS:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RevisionEntry m_entry;
    QColor m_color;
    bool m_last;
};

} // namespace markora
