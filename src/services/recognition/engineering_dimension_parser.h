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
    // Deviations of an ISO fit code in millimetres, the same for every nominal size.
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
        QString nominalText;
        QString plusText;
        QString minusText;
        double nominalValue = 0.0;
        double plusValue = 0.0;
        double minusValue = 0.0;
        int quantity = 1;
        std::optional<double> upperOverride;
        std::optional<double> lowerOverride;
    };

    static const EngineeringDimensionParser &instance();

    ParsedDimension parse(const QString &text) const;

    // Fit table lookup; case-sensitive ("H7" and "h7" differ). Codes outside the table get
    // +0.025 / 0.000.
    static FitDeviation fitDeviation(QStringView code);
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
};

} // namespace markora
