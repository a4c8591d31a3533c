#include "services/recognition/iso_fits.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace markora {

namespace {

// Source: ISO 286-1:2010, Table 1 (standard tolerance grades IT1 to IT18), Tables 2 and 3
// (fundamental deviations of shafts and holes, with the Δ values), and ISO 286-2:2010 (the
// tolerance classes derived from them), for nominal sizes up to and including 500 mm. All
// values in micrometres unless said otherwise. Each size range is "over the previous bound up
// to and including this one": 10 mm belongs to the range over 6 up to 10.

constexpr int kMainRanges = 13;
constexpr int kFineRanges = 25;

// Upper bounds of the intermediate ranges that the deviations of a, b, c and r…zc need. The
// main ranges of the IT grades and of Δ end at 3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315,
// 400 and 500.
constexpr std::array<double, kFineRanges> kFineBounds {3, 6, 10, 14, 18, 24, 30, 40, 50, 65, 80,
    100, 120, 140, 160, 180, 200, 225, 250, 280, 315, 355, 400, 450, 500};
// The main range each intermediate range lies in.
constexpr std::array<int, kFineRanges> kMainOfFine {
    0, 1, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 11, 11, 12, 12};

// Standard tolerance grades in tenths of a micrometre, IT1 to IT18 by main range.
constexpr int kItGrades[18][kMainRanges] = {
    {8, 10, 10, 12, 15, 15, 20, 25, 35, 45, 60, 70, 80}, // IT1
    {12, 15, 15, 20, 25, 25, 30, 40, 50, 70, 80, 90, 100}, // IT2
    {20, 25, 25, 30, 40, 40, 50, 60, 80, 100, 120, 130, 150}, // IT3
    {30, 40, 40, 50, 60, 70, 80, 100, 120, 140, 160, 180, 200}, // IT4
    {40, 50, 60, 80, 90, 110, 130, 150, 180, 200, 230, 250, 270}, // IT5
    {60, 80, 90, 110, 130, 160, 190, 220, 250, 290, 320, 360, 400}, // IT6
    {100, 120, 150, 180, 210, 250, 300, 350, 400, 460, 520, 570, 630}, // IT7
    {140, 180, 220, 270, 330, 390, 460, 540, 630, 720, 810, 890, 970}, // IT8
    {250, 300, 360, 430, 520, 620, 740, 870, 1000, 1150, 1300, 1400, 1550}, // IT9
    {400, 480, 580, 700, 840, 1000, 1200, 1400, 1600, 1850, 2100, 2300, 2500}, // IT10
    {600, 750, 900, 1100, 1300, 1600, 1900, 2200, 2500, 2900, 3200, 3600, 4000}, // IT11
    {1000, 1200, 1500, 1800, 2100, 2500, 3000, 3500, 4000, 4600, 5200, 5700, 6300}, // IT12
    {1400, 1800, 2200, 2700, 3300, 3900, 4600, 5400, 6300, 7200, 8100, 8900, 9700}, // IT13
    {2500, 3000, 3600, 4300, 5200, 6200, 7400, 8700, 10000, 11500, 13000, 14000, 15500}, // IT14
    {4000, 4800, 5800, 7000, 8400, 10000, 12000, 14000, 16000, 18500, 21000, 23000, 25000}, // IT15
    {6000, 7500, 9000, 11000, 13000, 16000, 19000, 22000, 25000, 29000, 32000, 36000,
        40000}, // IT16
    {10000, 12000, 15000, 18000, 21000, 25000, 30000, 35000, 40000, 46000, 52000, 57000,
        63000}, // IT17
    {14000, 18000, 22000, 27000, 33000, 39000, 46000, 54000, 63000, 72000, 81000, 89000,
        97000}, // IT18
};

constexpr int X = -999'999; // not defined for this size

// Fundamental deviations of shafts in micrometres, by intermediate range: the upper deviation
// es for a to h, the lower deviation ei for m to zc. Holes mirror them (below).
struct ShaftRow
{
    const char16_t *letter;
    std::array<int, kFineRanges> value;
};

// clang-format off
constexpr ShaftRow kShaftUpper[] = {
    {u"a",  {-270, -270, -280, -290, -290, -300, -300, -310, -320, -340, -360, -380, -410, -460, -520, -580, -660, -740, -820, -920, -1050, -1200, -1350, -1500, -1650}},
    {u"b",  {-140, -140, -150, -150, -150, -160, -160, -170, -180, -190, -200, -220, -240, -260, -280, -310, -340, -380, -420, -480, -540, -600, -680, -760, -840}},
    {u"c",  {-60, -70, -80, -95, -95, -110, -110, -120, -130, -140, -150, -170, -180, -200, -210, -230, -240, -260, -280, -300, -330, -360, -400, -440, -480}},
    {u"cd", {-34, -46, -56, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X}},
    {u"d",  {-20, -30, -40, -50, -50, -65, -65, -80, -80, -100, -100, -120, -120, -145, -145, -145, -170, -170, -170, -190, -190, -210, -210, -230, -230}},
    {u"e",  {-14, -20, -25, -32, -32, -40, -40, -50, -50, -60, -60, -72, -72, -85, -85, -85, -100, -100, -100, -110, -110, -125, -125, -135, -135}},
    {u"ef", {-10, -14, -18, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X}},
    {u"f",  {-6, -10, -13, -16, -16, -20, -20, -25, -25, -30, -30, -36, -36, -43, -43, -43, -50, -50, -50, -56, -56, -62, -62, -68, -68}},
    {u"fg", {-4, -6, -8, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X}},
    {u"g",  {-2, -4, -5, -6, -6, -7, -7, -9, -9, -10, -10, -12, -12, -14, -14, -14, -15, -15, -15, -17, -17, -18, -18, -20, -20}},
    {u"h",  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

constexpr ShaftRow kShaftLower[] = {
    {u"m",  {2, 4, 6, 7, 7, 8, 8, 9, 9, 11, 11, 13, 13, 15, 15, 15, 17, 17, 17, 20, 20, 21, 21, 23, 23}},
    {u"n",  {4, 8, 10, 12, 12, 15, 15, 17, 17, 20, 20, 23, 23, 27, 27, 27, 31, 31, 31, 34, 34, 37, 37, 40, 40}},
    {u"p",  {6, 12, 15, 18, 18, 22, 22, 26, 26, 32, 32, 37, 37, 43, 43, 43, 50, 50, 50, 56, 56, 62, 62, 68, 68}},
    {u"r",  {10, 15, 19, 23, 23, 28, 28, 34, 34, 41, 43, 51, 54, 63, 65, 68, 77, 80, 84, 94, 98, 108, 114, 126, 132}},
    {u"s",  {14, 19, 23, 28, 28, 35, 35, 43, 43, 53, 59, 71, 79, 92, 100, 108, 122, 130, 140, 158, 170, 190, 208, 232, 252}},
    {u"t",  {X, X, X, X, X, X, 41, 48, 54, 66, 75, 91, 104, 122, 134, 146, 166, 180, 196, 218, 240, 268, 294, 330, 360}},
    {u"u",  {18, 23, 28, 33, 33, 41, 48, 60, 70, 87, 102, 124, 144, 170, 190, 210, 236, 258, 284, 315, 350, 390, 435, 490, 540}},
    {u"v",  {X, X, X, X, 39, 47, 55, 68, 81, 102, 120, 146, 172, 202, 228, 252, 284, 310, 340, 385, 425, 475, 530, 595, 660}},
    {u"x",  {20, 28, 34, 40, 45, 54, 64, 80, 97, 122, 146, 178, 210, 248, 280, 310, 350, 385, 425, 475, 525, 590, 660, 740, 820}},
    {u"y",  {X, X, X, X, X, 63, 75, 94, 114, 144, 174, 214, 254, 300, 340, 380, 425, 470, 520, 580, 650, 730, 820, 920, 1000}},
    {u"z",  {26, 35, 42, 50, 60, 73, 88, 112, 136, 172, 210, 258, 310, 365, 415, 465, 520, 575, 640, 710, 790, 900, 1000, 1100, 1250}},
    {u"za", {32, 42, 52, 64, 77, 98, 118, 148, 180, 226, 274, 335, 400, 470, 535, 600, 670, 740, 820, 920, 1000, 1150, 1300, 1450, 1600}},
    {u"zb", {40, 50, 67, 90, 108, 136, 160, 200, 242, 300, 360, 445, 525, 620, 700, 780, 880, 960, 1050, 1200, 1300, 1500, 1650, 1850, 2100}},
    {u"zc", {60, 80, 97, 130, 150, 188, 218, 274, 325, 405, 480, 585, 690, 800, 900, 1000, 1150, 1250, 1350, 1550, 1700, 1900, 2100, 2400, 2600}},
};

// Shaft j (lower deviation): j5 and j6 share one row, j7 has its own, j8 exists up to 3 mm.
constexpr std::array<int, kMainRanges> kShaftJ56 {-2, -2, -2, -3, -4, -5, -7, -9, -11, -13, -16, -18, -20};
constexpr std::array<int, kMainRanges> kShaftJ7 {-4, -4, -5, -6, -8, -10, -12, -15, -18, -21, -26, -28, -32};
// Shaft k (lower deviation) in grades IT4 to IT7; 0 in every other grade.
constexpr std::array<int, kMainRanges> kShaftK47 {0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5};
// Hole J (upper deviation) in grades 6, 7 and 8.
constexpr std::array<int, kMainRanges> kHoleJ6 {2, 5, 5, 6, 8, 10, 13, 16, 18, 22, 25, 29, 33};
constexpr std::array<int, kMainRanges> kHoleJ7 {4, 6, 8, 10, 12, 14, 18, 22, 26, 30, 36, 39, 43};
constexpr std::array<int, kMainRanges> kHoleJ8 {6, 10, 12, 15, 20, 24, 28, 34, 41, 47, 55, 60, 66};
// clang-format on

struct Code
{
    QStringView letters;
    int grade;
};

std::optional<Code> splitCode(QStringView code)
{
    qsizetype digits = 0;
    while (digits < code.size() && code[code.size() - 1 - digits].isDigit())
        ++digits;
    if (digits == 0 || digits > 2 || digits == code.size() || code.size() - digits > 2)
        return std::nullopt;
    const QStringView gradeText = code.right(digits);
    if (gradeText.front() == u'0')
        return std::nullopt;
    const int grade = gradeText.toInt();
    if (grade < 1 || grade > 18)
        return std::nullopt;
    return Code {code.left(code.size() - digits), grade};
}

int fineRangeOf(double nominal)
{
    for (int i = 0; i < kFineRanges; ++i) {
        if (nominal <= kFineBounds[std::size_t(i)])
            return i;
    }
    return -1;
}

std::optional<int> shaftRow(const ShaftRow *rows, std::size_t count, QStringView letters, int fine)
{
    for (std::size_t r = 0; r < count; ++r) {
        if (letters == QStringView(rows[r].letter)) {
            const int value = rows[r].value[std::size_t(fine)];
            if (value == X)
                return std::nullopt;
            return value;
        }
    }
    return std::nullopt;
}

std::optional<int> shaftUpperOf(QStringView letters, int fine)
{
    return shaftRow(kShaftUpper, std::size(kShaftUpper), letters, fine);
}

std::optional<int> shaftLowerOf(QStringView letters, int fine)
{
    return shaftRow(kShaftLower, std::size(kShaftLower), letters, fine);
}

// js and JS: ±IT/2; in grades 7 to 11 an odd IT value is first rounded down to the even one
// below, so that the deviations are whole micrometres.
IsoFits::Deviation symmetric(int grade, int it)
{
    int half = it / 2;
    if (grade >= 7 && grade <= 11 && (it / 100) % 2 == 1)
        half = (it - 100) / 2;
    return {half, -half};
}

std::optional<IsoFits::Deviation> shaft(QStringView letters, int grade, int fine, int main, int it)
{
    if (letters == u"js")
        return symmetric(grade, it);
    if (letters == u"j") {
        int ei = 0;
        if (grade == 5 || grade == 6)
            ei = kShaftJ56[std::size_t(main)];
        else if (grade == 7)
            ei = kShaftJ7[std::size_t(main)];
        else if (grade == 8 && main == 0)
            ei = -6;
        else
            return std::nullopt;
        return IsoFits::Deviation {ei * 100 + it, ei * 100};
    }
    if (letters == u"k") {
        const int ei = (grade >= 4 && grade <= 7) ? kShaftK47[std::size_t(main)] : 0;
        return IsoFits::Deviation {ei * 100 + it, ei * 100};
    }
    if (const std::optional<int> es = shaftUpperOf(letters, fine))
        return IsoFits::Deviation {*es * 100, *es * 100 - it};
    if (const std::optional<int> ei = shaftLowerOf(letters, fine))
        return IsoFits::Deviation {*ei * 100 + it, *ei * 100};
    return std::nullopt;
}

std::optional<IsoFits::Deviation> hole(
    const QString &shaftLetters, int grade, int fine, int main, int it)
{
    // Δ = ITn − ITn−1 of the range, added to K, M, N up to IT8 and to P…ZC up to IT7; not
    // applied up to 3 mm.
    const auto delta = [&]() -> std::optional<int> {
        if (main == 0)
            return 0;
        if (grade < 3)
            return std::nullopt;
        return it - kItGrades[grade - 2][main] * 10;
    };

    if (shaftLetters == u"js")
        return symmetric(grade, it);
    if (shaftLetters == u"j") {
        const std::array<int, kMainRanges> *row = grade == 6 ? &kHoleJ6
            : grade == 7                                     ? &kHoleJ7
            : grade == 8                                     ? &kHoleJ8
                                                             : nullptr;
        if (!row)
            return std::nullopt;
        const int es = (*row)[std::size_t(main)] * 100;
        return IsoFits::Deviation {es, es - it};
    }
    const auto fromUpper = [it](int es) { return IsoFits::Deviation {es, es - it}; };
    if (shaftLetters == u"k") {
        if (main == 0)
            return fromUpper(0);
        if (grade > 8)
            return std::nullopt;
        const std::optional<int> d = delta();
        if (!d)
            return std::nullopt;
        return fromUpper(-kShaftK47[std::size_t(main)] * 100 + *d);
    }
    if (shaftLetters == u"m" || shaftLetters == u"n") {
        const int ei = *shaftLowerOf(shaftLetters, fine) * 100;
        if (main == 0 || grade > 8) {
            // N above IT8 has ES = 0 from 3 mm on.
            return fromUpper(shaftLetters == u"n" && main > 0 ? 0 : -ei);
        }
        // The standard's one exception: M6 over 250 up to 315 mm has ES = −9 µm, not −11.
        if (shaftLetters == u"m" && grade == 6 && main == 10)
            return fromUpper(-900);
        const std::optional<int> d = delta();
        if (!d)
            return std::nullopt;
        return fromUpper(-ei + *d);
    }
    if (const std::optional<int> es = shaftUpperOf(shaftLetters, fine)) {
        // A…H mirror a…h.
        return IsoFits::Deviation {-*es * 100 + it, -*es * 100};
    }
    if (const std::optional<int> ei = shaftLowerOf(shaftLetters, fine)) {
        if (grade > 7)
            return fromUpper(-*ei * 100);
        const std::optional<int> d = delta();
        if (!d)
            return std::nullopt;
        return fromUpper(-*ei * 100 + *d);
    }
    return std::nullopt;
}

bool allLower(QStringView s)
{
    for (const QChar c : s) {
        if (c < u'a' || c > u'z')
            return false;
    }
    return true;
}

bool allUpper(QStringView s)
{
    for (const QChar c : s) {
        if (c < u'A' || c > u'Z')
            return false;
    }
    return true;
}

} // namespace

std::optional<IsoFits::Deviation> IsoFits::deviation(QStringView code, double nominalMm)
{
    const std::optional<Code> parts = splitCode(code);
    if (!parts || !(nominalMm > 0.0))
        return std::nullopt;
    const int fine = fineRangeOf(nominalMm);
    if (fine < 0)
        return std::nullopt;
    const int main = kMainOfFine[std::size_t(fine)];
    const int grade = parts->grade;
    const int it = kItGrades[grade - 1][main] * 10; // hundredths of a micrometre

    const bool isShaft = allLower(parts->letters);
    if (!isShaft && !allUpper(parts->letters))
        return std::nullopt;
    const QString shaftLetters = parts->letters.toString().toLower();

    // Up to 1 mm the standard leaves out IT14 to IT18, a, b (A, B) and N above IT8.
    if (nominalMm <= 1.0
        && (grade >= 14 || shaftLetters == u"a" || shaftLetters == u"b"
            || (!isShaft && shaftLetters == u"n" && grade > 8))) {
        return std::nullopt;
    }

    return isShaft ? shaft(parts->letters, grade, fine, main, it)
                   : hole(shaftLetters, grade, fine, main, it);
}

QString IsoFits::text(int hundredths, QChar zeroSign)
{
    const QChar sign = hundredths > 0 ? u'+' : hundredths < 0 ? u'-' : zeroSign;
    const int magnitude = std::abs(hundredths);
    // Hundredths of a micrometre are hundred-thousandths of a millimetre.
    QString fraction = QString::number(magnitude % 100'000).rightJustified(5, u'0');
    while (fraction.size() > 3 && fraction.endsWith(u'0'))
        fraction.chop(1);
    return sign + QString::number(magnitude / 100'000) + u'.' + fraction;
}

} // namespace markora
