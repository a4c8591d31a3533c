/*
 * Prints a ParsedDimension to qDebug as one line, naming each optional field with its value or
 * "none".
 */
#include "models/parsed_dimension.h"

#include <QDebug>

namespace markora {

namespace {

// The caller has already switched to nospace, so the leading space is the only separator between
// fields.
template<typename T> void field(QDebug &debug, const char *name, const std::optional<T> &value)
{
    debug << ' ' << name << '=';
    if (value)
        debug << *value;
    else
        debug << "none";
}

} // namespace

QDebug operator<<(QDebug debug, const ParsedDimension &d)
{
    // Restores the stream's spacing when the function returns, so nospace does not leak into the
    // caller's later output.
    const QDebugStateSaver saver(debug);
    debug.nospace() << "ParsedDimension(" << d.description << ' ' << d.criticality << ' '
                    << d.method;
    field(debug, "nominal", d.nominal);
    field(debug, "nominalValue", d.nominalValue);
    field(debug, "plusTol", d.plusTol);
    field(debug, "minusTol", d.minusTol);
    field(debug, "upper", d.upperLimit);
    field(debug, "lower", d.lowerLimit);
    field(debug, "datum", d.datum);
    debug << " gdtSymbol=" << (d.gdtSymbol ? enumName(*d.gdtSymbol) : QStringLiteral("none"));
    field(debug, "quantity", d.quantity);
    debug << ')';
    return debug;
}

} // namespace markora
