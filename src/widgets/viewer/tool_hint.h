#pragma once

#include "providers/viewer_state.h"

#include <QRgb>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace markora {

class IconButton;

// The pill at the top of the canvas that says what the active tool does; in the scan tool it
// also carries the lock that keeps the viewer in that tool after each region.
class ToolHint final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolHint)

public:
    static constexpr QRgb darkPill = 0xDE000000;
    static constexpr QRgb scanPill = 0xFF534AB7;

    // The hint of a tool, or none for the tools that need no explaining.
    static std::optional<QString> textFor(ToolMode tool, bool recognitionWithKey);

    explicit ToolHint(QWidget *parent = nullptr);

    // Hidden for tools without a hint.
    void showFor(ToolMode tool, bool recognitionWithKey, bool continuousScan);
    QString text() const;
    IconButton *lockButton() const { return m_lock; }

Q_SIGNALS:
    void lockToggled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    IconButton *m_lock = nullptr;
    QColor m_fill;
};

} // namespace markora
