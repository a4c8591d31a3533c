#pragma once

#include "models/enums.h"
#include "models/parsed_dimension.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace markora {

// Reads one line of drawing text (a callout from recognition, or what the user typed into the
// properties panel) as an engineering characteristic. Pure text work; parse() never fails:
// whatever does not fit a rule becomes an informational callout.
class EngineeringDimensionParser final
{
public:
    // Deviations of an ISO fit code in millimetres at one nominal size.
    struct FitDeviation
    {
        double upper;
        double lower;
    };

    // Everything a numeric form (symmetric, glued, asymmetric, limit pair, fit, bare number)
    // hands to the common builder.
    struct NumericForm
    {
        bool isAngle = false;
        bool isDiameter = false;
        bool isRadius = false;
        bool isSpherical = false; // SØ, SR
        bool isControlledRadius = false; // CR
        QString featurePrefix; // counterbore, countersink and depth signs before the size, "⌴ "
        QString nominalText;
        QString plusText;
        QString minusText;
        double nominalValue = 0.0;
        double plusValue = 0.0;
        double minusValue = 0.0;
        int quantity = 1;
        std::optional<double> upperOverride;
        std::optional<double> lowerOverride;
        // Decimal places the limits are exact to, beyond those the texts above show (a limit
        // pair's own numbers). Limits and band are rounded to them, so thresholds compare
        // the written decimals and not their binary approximations.
        int decimals = 0;
    };

    static const EngineeringDimensionParser &instance();

    ParsedDimension parse(const QString &text) const;

    // ISO 286 deviations of a fit code at a nominal size; case-sensitive ("H7" is a hole,
    // "h7" a shaft). No value for a code that is no ISO tolerance class or a size outside the
    // tables (over 0 up to 500 mm).
    static std::optional<FitDeviation> fitDeviation(QStringView code, double nominal);
    // Tolerance of a number written without one, from how many decimals it shows.
    static double getDefaultTolerance(QStringView numberText, bool isAngle);
    static ParsedDimension buildNumericResult(const NumericForm &form);
    static ParsedDimension parseGdt(
        const QString &text, std::optional<GdtSymbol> symbol, const std::optional<QString> &datum);

    EngineeringDimensionParser(const EngineeringDimensionParser &) = delete;
    EngineeringDimensionParser &operator=(const EngineeringDimensionParser &) = delete;

private:
    EngineeringDimensionParser() = default;

    static std::optional<ParsedDimension> parseNumericForms(
        const QString &clean, const NumericForm &flags);
    static std::optional<ParsedDimension> parseDeviations(
        const QString &clean, const NumericForm &flags);
};

} // namespace markora
