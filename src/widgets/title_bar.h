#pragma once

#include "main/app_export.h"

#include <QColor>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace markora {

// A round icon button in the look of the title bars: a Material icon, a tooltip, an optional
// glowing dot for "something new".
class MARKORA_APP_EXPORT IconButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconButton)

public:
    IconButton(const QString &icon, const QString &tooltip, QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    QString iconName() const { return m_icon; }
    void setIconColor(const QColor &color);
    void setDot(bool dot, const QColor &color = QColor::fromRgba(0xFF00D4FF));
    bool hasDot() const { return m_dot; }

    QSize sizeHint() const override { return {38, 38}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_icon;
    std::optional<QColor> m_iconColor;
    bool m_dot = false;
    QColor m_dotColor;
};

// The bar across the top of a screen: an optional back button, an icon, a title, and actions
// on the right, in the theme's title bar colours.
class TitleBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleBar)

public:
    TitleBar(const QString &icon, const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setBackVisible(bool visible);
    void addAction(QWidget *action);
    // Puts a widget just after the title (chips, counters).
    void addTitleWidget(QWidget *widget);

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    IconButton *m_back = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QString m_iconName;
};

} // namespace markora
