#include "widgets/failure_guard.h"

#include "common/error.h"
#include "widgets/app_toast.h"

#include <QPointer>
#include <QWidget>

namespace markora {

bool guarded(QWidget *context, const QString &failureTitle, const std::function<void()> &work)
{
    // The work may close the screen that started it; the toast then has nowhere to go.
    const QPointer<QWidget> alive(context);
    try {
        work();
        return true;
    } catch (const Error &e) {
        if (alive)
            AppToast::error(alive, failureTitle, e.message());
    } catch (const std::exception &e) {
        if (alive)
            AppToast::error(alive, failureTitle, QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace markora
