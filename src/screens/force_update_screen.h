#pragma once

#include "main/app_export.h"

#include "main/app_context.h"
#include "services/update/version_check_result.h"
#include "widgets/update/app_update_dialog.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace markora {

// Replaces the whole application when the installed version may no longer run. It has no way
// back: the only ways on are the store and the in-app update.
class MARKORA_APP_EXPORT ForceUpdateScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForceUpdateScreen)

public:
    ForceUpdateScreen(AppContext context, VersionCheckResult result, QWidget *parent = nullptr);

    const VersionCheckResult &result() const { return m_result; }

    // What the store link and the update dialog reach outside the application (tests, tools).
    void setEnvironment(AppUpdateDialog::Environment environment);

    // Opens the store's product page, or says where it is.
    void launchStore();
    // Opens the update dialog with the same result; it cannot be dismissed.
    AppUpdateDialog *openUpdateDialog();
    // The update dialog while it is open.
    AppUpdateDialog *updateDialog() const { return m_dialog; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyTheme();

    AppContext m_context;
    VersionCheckResult m_result;
    AppUpdateDialog::Environment m_environment;
    QPointer<AppUpdateDialog> m_dialog;

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_yourVersion = nullptr;
    QLabel *m_required = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeIcon = nullptr;
    QLabel *m_noticeTitle = nullptr;
    QLabel *m_noticeText = nullptr;
    QPushButton *m_storeButton = nullptr;
    QPushButton *m_inAppButton = nullptr;
};

} // namespace markora
