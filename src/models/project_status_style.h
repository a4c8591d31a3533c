#pragma once

#include "models/enums.h"

#include <QColor>
#include <QString>

namespace markora {

// How every screen shows a project status: its label, colour and icon name. A pill or chip of
// a status uses the colour at 15 % for its fill and 35 % for its border.
struct ProjectStatusStyle
{
    QString label;
    QColor color;
    QString icon;

    static ProjectStatusStyle of(ProjectStatus status);
};

} // namespace markora
