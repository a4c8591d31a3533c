#pragma once

#include <QStringView>

#include <optional>

namespace markora {

// The one number reader of the inspection rules: surrounding white space is ignored and the
// rest must be a decimal literal (optional sign, digits with an optional decimal point,
// optional exponent), such as "12.5", "-.5", "+3.", "1e-3". Anything else, including "",
// "12 mm", "0x10", "inf" and "nan", is no number. A literal too large for a double is no
// number either, so no rule ever sees an infinite value.
std::optional<double> readLenientNumber(QStringView text);

} // namespace markora
