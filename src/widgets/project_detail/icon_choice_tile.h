#pragma once

#include <QAbstractButton>

#include <optional>

namespace markora {

// A tile in the thumbnail manager's icon row: an icon tile of the table, or "None" (no index).
// A marked tile is drawn in full colour with a border and a check mark, the others faded.
class IconChoiceTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconChoiceTile)

public:
    explicit IconChoiceTile(std::optional<int> iconIndex, QWidget *parent = nullptr);

    std::optional<int> iconIndex() const { return m_index; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked);

    QSize sizeHint() const override { return {76, 96}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<int> m_index;
    bool m_marked = false;
    bool m_hovered = false;
};

} // namespace markora
