#pragma once

#include "main/app_export.h"

#include "services/update/version_check_result.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;
class QVariantAnimation;

namespace markora {

// What the notifications panel shows.
struct NotificationsContent
{
    std::optional<VersionCheckResult> update;
    bool updateRead = false;
    std::optional<QString> announcement;
    bool hasUnread = false;
};

// The panel that drops in from the top of the window over a dimmed backdrop: the available
// update, the server's announcement, and a link to check for updates.
class MARKORA_APP_EXPORT NotificationsPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationsPanel)

public:
    NotificationsPanel(const NotificationsContent &content, QWidget *overlay);

    void setContent(const NotificationsContent &content);
    const NotificationsContent &content() const { return m_content; }
    void close();

Q_SIGNALS:
    void markReadRequested();
    void updateNowRequested();
    void checkForUpdatesRequested();
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void layoutCard();

    NotificationsContent m_content;
    QWidget *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    qreal m_progress = 0.0;
    bool m_closing = false;
};

} // namespace markora
