#include "services/recognition/drawing_units.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Which unit a unit word names; none for anything else.
std::optional<QString> unitOfWord(const QString &word)
{
    const QString w = word.toUpper();
    if (w.startsWith(u"INCH"_s) || w == u"IN"_s || w == u"IN."_s)
        return DrawingUnits::inches();
    if (w == u"MM"_s || w.startsWith(u"MILLIMET"_s))
        return DrawingUnits::millimetres();
    return std::nullopt;
}

int count(const QRegularExpression &pattern, const QString &text)
{
    int n = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

} // namespace

std::optional<QString> DrawingUnits::statedUnit(const QString &text)
{
    // A unit box: the unit's name alone, perhaps in brackets or after "UNIT:".
    static const QRegularExpression box(
        u"^\\s*(?:UNITS?\\s*:?\\s*)?[\\[(]?\\s*(INCH(?:ES)?|MM|MILLIMET(?:ER|RE)S?)\\s*[\\])]?\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = box.match(text); m.hasMatch())
        return unitOfWord(m.captured(1));
    // A note on the dimensions, the units or the default tolerances that names a unit within
    // the same sentence; the first unit named is the drawing's (a second one in brackets is
    // the conversion beside it).
    static const QRegularExpression note(
        u"\\b(?:DIMENSIONS?|DIMS?\\.?|UNITS?|UNLESS\\s+OTHERWISE|MEASUREMENTS?)\\b[^.;\\n]{0,60}?"
        u"\\b(INCH(?:ES)?|MM|MILLIMET(?:ER|RE)S?)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = note.match(text); m.hasMatch())
        return unitOfWord(m.captured(1));
    return std::nullopt;
}

std::optional<QString> DrawingUnits::pageUnit(const QStringList &texts)
{
    int inchNotes = 0, metricNotes = 0;
    // Notes are often cut into several texts ("DIMENSIONS ARE", "IN INCHES"): each text is
    // also read with the one after it.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        std::optional<QString> unit = statedUnit(texts[i]);
        if (!unit && i + 1 < texts.size() && !statedUnit(texts[i + 1]))
            unit = statedUnit(texts[i] + u' ' + texts[i + 1]);
        if (unit == inches())
            ++inchNotes;
        else if (unit == millimetres())
            ++metricNotes;
    }
    if (inchNotes != metricNotes)
        return inchNotes > metricNotes ? inches() : millimetres();

    // Inch drawings write sizes below one without the zero (".250"); metric ones with it,
    // or with a decimal comma. Only a clear majority of several numbers tells.
    static const QRegularExpression leadingPoint(u"(?<![\\d.,])\\.\\d"_s);
    static const QRegularExpression leadingZero(u"(?<![\\d.,])0[.,]\\d"_s);
    static const QRegularExpression decimalComma(u"(?<![\\d.,])[1-9]\\d*,\\d(?!\\d*[.,]\\d)"_s);
    int inch = 0, metric = 0;
    for (const QString &text : texts) {
        inch += count(leadingPoint, text);
        metric += count(leadingZero, text) + count(decimalComma, text);
    }
    if (inch >= 2 && inch > 2 * metric)
        return inches();
    if (metric >= 2 && metric > 2 * inch)
        return millimetres();
    return std::nullopt;
}

void DrawingUnits::label(QList<DetectedFeature> &features, const std::optional<QString> &unit)
{
    if (!unit)
        return;
    for (DetectedFeature &f : features) {
        const QString nominal = f.nominalValue.value_or(QString());
        if (f.unit || nominal.contains(u'\u00B0') || nominal.startsWith(u"Ra"_s)
            || nominal.startsWith(u"Rz"_s) || nominal.startsWith(u"RMS"_s))
            continue;
        f.unit = unit;
    }
}

} // namespace markora
