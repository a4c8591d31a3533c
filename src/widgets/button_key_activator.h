#pragma once

#include "main/app_export.h"

#include <QObject>

namespace markora {

// Makes Enter press the focused button, as Space does. Qt leaves Enter to dialogs' default
// buttons only, so outside dialogs a button reached with Tab could not be pressed with Enter.
// Installed once on the application object.
class MARKORA_APP_EXPORT ButtonKeyActivator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ButtonKeyActivator)

public:
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ButtonKeyActivator(QObject *parent);
};

} // namespace markora
