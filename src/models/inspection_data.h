/*
 * Holds the inspection record of one balloon as a plain value, with most fields optional so that
 * "never entered" differs from any entered value. fromMap builds a record from a stored row map,
 * toMap gives the map back, and copyWith takes a Changes patch. Changes carries one optional per
 * editable field, so a patch names only what it alters. Defaulted equality lets callers tell
 * whether a record differs from another.
 */
#pragma once

#include "models/enums.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace markora {

// The inspection record of one balloon, stored in `inspection_items`. Measured and tolerance
// values stay the text that was entered; the evaluation rules interpret them.
// Every member has an initialiser, so designated initialisers may leave any of them out.
struct InspectionData final
{
    QString id = {};
    QString balloonId = {};
    // Kept as the entered text, not a number, so a value such as "12.50" keeps its trailing zero;
    // std::nullopt means nothing was entered, which differs from an empty string.
    std::optional<QString> dimensionValue = {};
    std::optional<QString> tolerancePlus = {};
    std::optional<QString> toleranceMinus = {};
    std::optional<QString> nominalValue = {};
    std::optional<QString> upperLimit = {};
    std::optional<QString> lowerLimit = {};
    std::optional<QString> featureDescription = {};
    std::optional<QString> measurementMethod = {};
    std::optional<QString> instrument = {};
    // Together with status below, a new record starts as minor and pending unless a designated
    // initialiser sets them.
    Criticality criticality = Criticality::minor;
    std::optional<QString> specificationReference = {};
    std::optional<QString> notes = {};
    InspectionStatus status = InspectionStatus::pending;
    std::optional<QString> actualValue = {};
    std::optional<QString> inspector = {};
    std::optional<QDateTime> inspectedAt = {};
    std::optional<QString> uom = {};
    std::optional<QString> frequency = {};
    std::optional<QString> supplier1 = {};
    std::optional<QString> supplier2 = {};
    std::optional<QString> supplier3 = {};
    std::optional<QString> supplier4 = {};
    std::optional<QString> supplier5 = {};
    std::optional<GdtSymbol> gdtType = {};
    std::optional<QString> datumReference = {};
    std::optional<QString> operation = {};
    std::optional<int> places = {};
    std::optional<QString> measurementType = {};
    std::optional<QString> serialNumber = {};
    std::optional<QString> lotNumber = {};
    std::optional<QDateTime> calibrationDue = {};
    std::optional<QString> ncrNumber = {};
    // The three sign-offs are plain bools that start false, so an unsigned record and one never
    // touched look the same.
    bool signOffInspector = false;
    bool signOffQE = false;
    bool signOffCustomer = false;
    std::optional<QString> photoPath = {};

    // id, balloonId, dimensionValue and actualValue are not here: a record with a new
    // dimension or measured value is built whole. No change can clear a value.
    struct Changes
    {
        std::optional<QString> tolerancePlus = {};
        std::optional<QString> toleranceMinus = {};
        std::optional<QString> nominalValue = {};
        std::optional<QString> upperLimit = {};
        std::optional<QString> lowerLimit = {};
        std::optional<QString> featureDescription = {};
        std::optional<QString> measurementMethod = {};
        std::optional<QString> instrument = {};
        std::optional<Criticality> criticality = {};
        std::optional<QString> specificationReference = {};
        std::optional<QString> notes = {};
        std::optional<InspectionStatus> status = {};
        std::optional<QString> inspector = {};
        std::optional<QDateTime> inspectedAt = {};
        std::optional<QString> uom = {};
        std::optional<QString> frequency = {};
        std::optional<QString> supplier1 = {};
        std::optional<QString> supplier2 = {};
        std::optional<QString> supplier3 = {};
        std::optional<QString> supplier4 = {};
        std::optional<QString> supplier5 = {};
        std::optional<GdtSymbol> gdtType = {};
        std::optional<QString> datumReference = {};
        std::optional<QString> operation = {};
        std::optional<int> places = {};
        std::optional<QString> measurementType = {};
        std::optional<QString> serialNumber = {};
        std::optional<QString> lotNumber = {};
        std::optional<QDateTime> calibrationDue = {};
        std::optional<QString> ncrNumber = {};
        // optional<bool> rather than bool, so a patch can set a sign-off to false; an empty
        // optional leaves it out of the patch.
        std::optional<bool> signOffInspector = {};
        std::optional<bool> signOffQE = {};
        std::optional<bool> signOffCustomer = {};
        std::optional<QString> photoPath = {};
    };

    static InspectionData fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    InspectionData copyWith(const Changes &changes) const;

    // Compares every member; an absent optional and one holding an empty string count as
    // different.
    bool operator==(const InspectionData &) const = default;
};

} // namespace markora
