#pragma once

#include "main/app_export.h"

#include "models/balloon.h"

#include <QList>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace markora {

class IconButton;
class ViewerSummary;

// The panel under the viewer's canvas: the tabs "Inspection Table" and "Summary" with a close
// button. The table's place holds an empty slot until the inspection table exists.
class MARKORA_APP_EXPORT ViewerBottomPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerBottomPanel)

public:
    enum class Tab { inspectionTable = 0, summary = 1 };

    explicit ViewerBottomPanel(QWidget *parent = nullptr);

    void setBalloons(const QList<Balloon> &balloons);
    // The inspection table takes the place of the first tab (what held it is deleted).
    void setInspectionTable(QWidget *table);
    Tab currentTab() const;
    void setCurrentTab(Tab tab);
    QTabBar *tabBar() const { return m_tabs; }
    ViewerSummary *summary() const { return m_summary; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QTabBar *m_tabs = nullptr;
    IconButton *m_close = nullptr;
    QStackedWidget *m_stack = nullptr;
    ViewerSummary *m_summary = nullptr;
};

} // namespace markora
