#pragma once

#include "main/app_export.h"

#include <QHeaderView>

namespace markora {

// The table's header row: labels in upper case on the dark band with its blue base line, and
// the checkbox over the shown rows in the first column. It scrolls with the body.
class MARKORA_APP_EXPORT InspectionTableHeader final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InspectionTableHeader)

public:
    static constexpr int height = 34;

    explicit InspectionTableHeader(QWidget *parent = nullptr);

    void setAllChecked(bool checked);
    bool isAllChecked() const { return m_allChecked; }

Q_SIGNALS:
    void checkBoxClicked();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_allChecked = false;
};

} // namespace markora
