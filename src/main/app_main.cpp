#include "main/app_main.h"

#include <QWidget>

namespace markora {

QWidget *appMain(QWidget *host, const QStringList &arguments)
{
    Q_UNUSED(arguments)
    return new QWidget(host);
}

} // namespace markora
