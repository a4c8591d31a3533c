#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace markora {

// The one number reader of the inspection rules: surrounding white space is ignored and the
// rest must be a decimal literal (optional sign, digits with an optional decimal point,
// optional exponent), such as "12.5", "-.5", "+3.", "1e-3". Many drawings and inspectors
// write a decimal comma, so "12,5" reads as 12.5 too, and the minus sign U+2212 counts as a
// hyphen. Anything else, including "", "12 mm", "1,2.3", "0x10", "inf" and "nan", is no
// number. A literal too large for a double is no number either, so no rule ever sees an
// infinite value.
std::optional<double> readLenientNumber(QStringView text);

// The text with every decimal comma written as a point. A comma counts as decimal when it
// stands between two digits ("Ø3,40", "Ra 6,5"); one followed by a space or a letter
// separates items of a list and stays. The minus sign U+2212 becomes a hyphen, as every
// number pattern expects.
QString withDecimalPoints(const QString &text);

} // namespace markora
