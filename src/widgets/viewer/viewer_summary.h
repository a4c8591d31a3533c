#pragma once

#include "main/app_export.h"

#include "models/balloon.h"

#include <QList>
#include <QWidget>

#include <array>

class QLabel;

namespace markora {

// The "Summary" tab of the viewer's bottom panel: four cards counting the drawing's balloons
// (total, critical, major, passed) by the shared inspection rules.
class MARKORA_APP_EXPORT ViewerSummary final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerSummary)

public:
    explicit ViewerSummary(QWidget *parent = nullptr);

    void setBalloons(const QList<Balloon> &balloons);
    // The shown counts in card order: Total, Critical, Major, Pass.
    std::array<int, 4> counts() const { return m_counts; }

private:
    void applyTheme();

    std::array<int, 4> m_counts {};
    std::array<QLabel *, 4> m_values {};
    std::array<QLabel *, 4> m_labels {};
    std::array<QWidget *, 4> m_cards {};
};

} // namespace markora
