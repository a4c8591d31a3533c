#pragma once

#include "main/app_export.h"
#include "models/balloon.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

namespace markora {

// The read-only plan of one balloon's characteristic, opened from the row's eye button.
class MARKORA_APP_EXPORT PlanParameterSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanParameterSheet)

public:
    PlanParameterSheet(const Balloon &balloon, QWidget *parent = nullptr);

    // Label and value of every line; an absent value is "" (shown as a grey "—").
    static QList<QPair<QString, QString>> lines(const Balloon &balloon);
};

} // namespace markora
