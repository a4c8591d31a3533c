#pragma once

#include "main/app_export.h"

#include <QDate>

#include <functional>
#include <optional>

class QWidget;

namespace markora {

// Asks for a date between 1 January 2000 and 1 January 2100, starting at `initial`; none when
// the user cancels. The table and the properties panel take one of these so that tests can
// answer it.
using DatePicker = std::function<std::optional<QDate>(QWidget *parent, const QDate &initial)>;

MARKORA_APP_EXPORT std::optional<QDate> pickDate(QWidget *parent, const QDate &initial);

} // namespace markora
