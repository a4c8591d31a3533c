#pragma once

#include "models/balloon.h"

#include <QString>

#include <array>

namespace markora {

// The 27 values of one balloon as the Excel report and the CSV file list them. The two differ
// only in a few headers and in how they spell the status.
struct CharacteristicRow
{
    int number = 0;
    QString operation;
    QString characteristics;
    QString min;
    QString max;
    QString uom;
    QString type;
    int places = 1;
    QString classCode;
    QString method;
    QString frequency;
    std::array<QString, 5> samples;
    QString cpk;
    QString inspector;
    QString inspectedAt;
    QString serialNumber;
    QString lotNumber;
    QString calibrationDue;
    bool signOffInspector = false;
    bool signOffQE = false;
    bool signOffCustomer = false;
    QString ncrNumber;
    InspectionStatus status = InspectionStatus::pending;

    static CharacteristicRow of(const Balloon &balloon);
};

// dd/MM/yyyy, or "" without a date.
QString reportDate(const std::optional<QDateTime> &date);
QString yesNo(bool value);

} // namespace markora
