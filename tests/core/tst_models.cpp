/*
 * Checks how each record type converts to and from a stored row. Each case builds a valid row for
 * one record kind, applies a table of changes, reads the row with the type's fromMap and writes it
 * back with toMap, then inspects the stored form. Fallback cases expect a default value for a
 * damaged field. Failure cases expect an Error that names both the table and the field. init pins
 * the clock before every test function so that timestamps taken during reads and copies are
 * predictable, and two seeded fuzz tests require that anything read comes back unchanged on a
 * second read.
 */
#include "common/clock.h"
#include "common/error.h"
#include "models/balloon.h"
#include "models/date_time_text.h"
#include "models/drawing.h"
#include "models/drawing_annotation.h"
#include "models/inspection_data.h"
#include "models/project.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// In a table of changes, this value removes the key; QVariant::fromValue(nullptr) stores null.
const QVariant absent;
const QVariant null = QVariant::fromValue(nullptr);

// Every clock read during a test returns this instant, as set in init. Expected texts such as the
// fallback revision date "2025-03-05T14:22:10.123" are this value in the stored form.
const QDateTime pinnedNow(QDate(2025, 3, 5), QTime(14, 22, 10, 123));

// Returns a minimal row that the record kind reads without error, so a case can change one field
// and any failure points at that field. An unknown kind gives an empty map. The ids are linked:
// the drawing belongs to project "p", the balloon and the annotation to drawing "d", and the
// inspection to the balloon's id.
QVariantMap validRow(const QString &record)
{
    if (record == u"project")
        return {{u"id"_s, u"p"_s}, {u"name"_s, u"Bracket"_s}, {u"partNumber"_s, u""_s},
            {u"revision"_s, u""_s}, {u"customer"_s, u""_s}, {u"status"_s, u"underReview"_s},
            {u"createdAt"_s, u"2024-05-01T14:03:22.123"_s},
            {u"updatedAt"_s, u"2024-05-02T14:03:22.123"_s}};
    if (record == u"drawing")
        return {{u"id"_s, u"d"_s}, {u"projectId"_s, u"p"_s}, {u"name"_s, u"bracket"_s},
            {u"filePath"_s, u"/docs/drawings/p/bracket.pdf"_s}, {u"type"_s, u"png"_s},
            {u"pageCount"_s, 3}, {u"importedAt"_s, u"2024-05-01T14:03:22.123"_s}};
    if (record == u"balloon")
        return {{u"id"_s, u"d_1714572202123"_s}, {u"drawingId"_s, u"d"_s}, {u"normalizedX"_s, 0.25},
            {u"normalizedY"_s, 0.5}, {u"number"_s, 4}};
    if (record == u"inspection")
        return {{u"id"_s, u"d_1714572202123_insp"_s}, {u"balloonId"_s, u"d_1714572202123"_s}};
    if (record == u"annotation")
        return {{u"id"_s, u"d_ann_1714572202123"_s}, {u"drawingId"_s, u"d"_s}, {u"x1"_s, 0.1},
            {u"y1"_s, 0.2}, {u"x2"_s, 0.3}, {u"y2"_s, 0.4}};
    return {};
}

// Works on a copy of row. A valid value overwrites or adds its key, and an invalid QVariant
// (absent) deletes the key. null is a valid QVariant, so it is stored as a value rather than
// removing the key. For example, {{"name", absent}} drops name from the project row, while
// {{"status", null}} keeps status with a null value.
QVariantMap applied(QVariantMap row, const QVariantMap &changes)
{
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.value().isValid())
            row.insert(it.key(), it.value());
        else
            row.remove(it.key());
    }
    return row;
}

// Reads the row as the record and writes it back, so a check sees the stored form.
QVariantMap readAndWrite(const QString &record, const QVariantMap &row)
{
    if (record == u"project")
        return Project::fromMap(row).toMap();
    if (record == u"drawing")
        return Drawing::fromMap(row).toMap();
    if (record == u"balloon")
        return Balloon::fromMap(row).toMap();
    if (record == u"inspection")
        return InspectionData::fromMap(row).toMap();
    if (record == u"annotation")
        return DrawingAnnotation::fromMap(row).toMap();
    // An unknown kind returns an empty map without reading anything.
    return {};
}

// Gives the table name that an Error message must quote for a record kind. An unknown kind gives
// an empty string.
QString table(const QString &record)
{
    static const QMap<QString, QString> tables {{u"project"_s, u"projects"_s},
        {u"drawing"_s, u"drawings"_s}, {u"balloon"_s, u"balloons"_s},
        {u"inspection"_s, u"inspection_items"_s}, {u"annotation"_s, u"annotations"_s}};
    return tables.value(record);
}

} // namespace

// Each private slot is one test function run by QTest, and each _data slot fills the rows that the
// slot of the same name fetches.
class TestModels final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readFallbacks_data();
    void readFallbacks();
    void unreadableRowsFail_data();
    void unreadableRowsFail();
    void dateTimeText_data();
    void dateTimeText();
    void recordsRoundTrip();
    void revisionsJsonForm();
    void projectCopyWithMovesUpdatedAt();
    void copyWithKeepsWhatIsNotGiven();

    void fuzzFromMap();
    void fuzzRevisionsJson();
};

// QTest calls init before every test function, so fromMap and copyWith see pinnedNow whenever they
// take the time from Clock.
void TestModels::init()
{
    Clock::setSource([] { return pinnedNow; });
}

// Passes an empty function after every test function, undoing the source set in init.
void TestModels::cleanup()
{
    Clock::setSource({});
}

// A row gives a record kind, the changes applied to its valid row, one field, and the value that
// field must have after a read and a write. A default QVariant in stored (noValue) means the
// written map holds no valid value for the field, because QVariantMap::value returns an invalid
// QVariant for a missing key.
void TestModels::readFallbacks_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");

    const QVariant noValue;
    auto row = [](const char *name, const QString &record, const QVariantMap &changes,
                   const QString &field, const QVariant &stored) {
        QTest::newRow(name) << record << changes << field << stored;
    };
    const QString p = u"project"_s, d = u"drawing"_s, b = u"balloon"_s, i = u"inspection"_s,
                  a = u"annotation"_s;

    // The valid row has underReview, so inProgress here can only come from the fallback for a null
    // or unknown status.
    row("status null", p, {{u"status"_s, null}}, u"status"_s, u"inProgress"_s);
    row("status unknown", p, {{u"status"_s, u"Done"_s}}, u"status"_s, u"inProgress"_s);
    row("notes absent", p, {}, u"notes"_s, noValue);
    // Fraction digits beyond milliseconds are cut, leaving three digits in the stored text.
    row("micro seconds", p, {{u"createdAt"_s, u"2024-05-01T14:03:22.123456"_s}}, u"createdAt"_s,
        u"2024-05-01T14:03:22.123"_s);
    row("time with offset", p, {{u"createdAt"_s, u"2024-05-01T14:03:22+02:00"_s}}, u"createdAt"_s,
        u"2024-05-01T12:03:22.000"_s); // the tests run in UTC

    // Only a missing pageCount falls back to 1; a text pageCount is refused (see
    // unreadableRowsFail).
    row("pageCount absent", d, {{u"pageCount"_s, absent}}, u"pageCount"_s, 1);
    row("type unknown", d, {{u"type"_s, u"tiff"_s}}, u"type"_s, u"pdf"_s);
    // jpeg falls back to pdf just like tiff, even though a jpg type exists.
    row("type jpeg", d, {{u"type"_s, u"jpeg"_s}}, u"type"_s, u"pdf"_s);
    // Revisions must be a JSON array of objects whose rev is text. A syntax error, an object, a
    // non-object element or a numeric rev all give an empty list, written back as "[]". One bad
    // element discards the whole list, as the "hold a number" case shows with its otherwise valid
    // first entry.
    row("revisions absent", d, {}, u"revisions"_s, u"[]"_s);
    row("revisions not JSON", d, {{u"revisions"_s, u"[{\"rev\":"_s}}, u"revisions"_s, u"[]"_s);
    row("revisions an object", d, {{u"revisions"_s, u"{\"rev\":\"B\"}"_s}}, u"revisions"_s,
        u"[]"_s);
    row("revisions hold a number", d, {{u"revisions"_s, u"[{\"rev\":\"B\"}, 7]"_s}}, u"revisions"_s,
        u"[]"_s);
    row("revision rev not text", d, {{u"revisions"_s, u"[{\"rev\":2}]"_s}}, u"revisions"_s,
        u"[]"_s);
    // Within an accepted entry, a missing author becomes empty text and an unreadable date becomes
    // the clock's time, here pinnedNow.
    row("revision without author, bad date", d,
        {{u"revisions"_s, u"[{\"rev\":\"B\",\"description\":\"x\",\"date\":\"soon\"}]"_s}},
        u"revisions"_s,
        u"[{\"rev\":\"B\",\"description\":\"x\",\"date\":\"2025-03-05T14:22:10.123\","
        "\"author\":\"\"}]"_s);

    // Colours are written as unsigned 32-bit values inside a qlonglong. A stored -1 keeps its low
    // 32 bits and comes back as 0xFFFFFFFF.
    row("colour absent", b, {}, u"colorValue"_s, qlonglong(0xFFFFEB3B));
    row("colour stored signed", b, {{u"colorValue"_s, qlonglong(-1)}}, u"colorValue"_s,
        qlonglong(0xFFFFFFFF));
    row("leaderEndDy absent", b, {}, u"leaderEndDy"_s, 40.0);
    // An integer opacity is widened to a double.
    row("opacity integer 1", b, {{u"opacity"_s, qlonglong(1)}}, u"opacity"_s, 1.0);
    // isVisible is written as 0 or 1. Absent and null give 1 and 0 gives 0, but 2 is not taken as
    // true and also writes 0.
    row("isVisible absent", b, {}, u"isVisible"_s, 1);
    row("isVisible null", b, {{u"isVisible"_s, null}}, u"isVisible"_s, 1);
    row("isVisible 0", b, {{u"isVisible"_s, 0}}, u"isVisible"_s, 0);
    row("isVisible 2", b, {{u"isVisible"_s, 2}}, u"isVisible"_s, 0);
    // A null gdtSymbol leaves the field unset, while an unknown name falls back to
    // straightnessSurface; a known name is kept.
    row("gdtSymbol null", b, {{u"gdtSymbol"_s, null}}, u"gdtSymbol"_s, noValue);
    row("gdtSymbol unknown", b, {{u"gdtSymbol"_s, u"roundness"_s}}, u"gdtSymbol"_s,
        u"straightnessSurface"_s);
    row("gdtSymbol known", b, {{u"gdtSymbol"_s, u"totalRunout"_s}}, u"gdtSymbol"_s,
        u"totalRunout"_s);
    row("shape unknown", b, {{u"shape"_s, u"star"_s}}, u"shape"_s, u"circle"_s);
    // An inspectionData key in the row is not read into the balloon and is not written back.
    row("inspectionData key ignored", b, {{u"inspectionData"_s, u"x"_s}}, u"inspectionData"_s,
        noValue);

    // signOffQE uses the same 0/1 form, but a null or missing value falls back to 0.
    row("signOffQE 1", i, {{u"signOffQE"_s, 1}}, u"signOffQE"_s, 1);
    row("signOffQE 0", i, {{u"signOffQE"_s, 0}}, u"signOffQE"_s, 0);
    row("signOffQE null", i, {{u"signOffQE"_s, null}}, u"signOffQE"_s, 0);
    row("signOffQE absent", i, {}, u"signOffQE"_s, 0);
    // An unreadable calibrationDue is dropped rather than refused, whereas an unreadable
    // inspectedAt fails the read. A date-only text gains midnight.
    row("calibrationDue not a date", i, {{u"calibrationDue"_s, u"next week"_s}},
        u"calibrationDue"_s, noValue);
    row("calibrationDue a date", i, {{u"calibrationDue"_s, u"2026-01-31"_s}}, u"calibrationDue"_s,
        u"2026-01-31T00:00:00.000"_s);
    row("criticality unknown", i, {{u"criticality"_s, u"Major"_s}}, u"criticality"_s, u"minor"_s);
    row("status absent", i, {}, u"status"_s, u"pending"_s);
    row("gdtType unknown", i, {{u"gdtType"_s, u"?"_s}}, u"gdtType"_s, u"straightnessSurface"_s);

    // Annotation coordinates are widened to double, and unknown type, colour and visibility fall
    // back as listed.
    row("x1 integer", a, {{u"x1"_s, 1}}, u"x1"_s, 1.0);
    row("annotation type unknown", a, {{u"type"_s, u"circle"_s}}, u"type"_s, u"rectangle"_s);
    row("annotation colour absent", a, {}, u"colorValue"_s, qlonglong(0xFFFF0000));
    row("annotation isVisible absent", a, {}, u"isVisible"_s, 1);
}

// Builds the row, applies the changes, reads and writes it, and compares only the one field. The
// other fields are not checked here.
void TestModels::readFallbacks()
{
    QFETCH(QString, record);
    QFETCH(QVariantMap, changes);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    const QVariantMap written = readAndWrite(record, applied(validRow(record), changes));
    QCOMPARE(written.value(field), stored);
}

// Each row damages one field that has no fallback. The read must throw an Error whose message
// quotes both the table and that field.
void TestModels::unreadableRowsFail_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("field");

    QTest::newRow("name absent") << u"project"_s << QVariantMap {{u"name"_s, absent}} << u"name"_s;
    QTest::newRow("name a number") << u"project"_s << QVariantMap {{u"name"_s, 5}} << u"name"_s;
    QTest::newRow("createdAt not a date")
        << u"project"_s << QVariantMap {{u"createdAt"_s, u"yesterday"_s}} << u"createdAt"_s;
    QTest::newRow("importedAt null")
        << u"drawing"_s << QVariantMap {{u"importedAt"_s, null}} << u"importedAt"_s;
    // A numeric text such as "2" is not converted, so a stored number must already have a number
    // type.
    QTest::newRow("pageCount text")
        << u"drawing"_s << QVariantMap {{u"pageCount"_s, u"2"_s}} << u"pageCount"_s;
    QTest::newRow("normalizedX text")
        << u"balloon"_s << QVariantMap {{u"normalizedX"_s, u"0.5"_s}} << u"normalizedX"_s;
    // A fractional value is refused for an integer field rather than truncated.
    QTest::newRow("number fractional")
        << u"balloon"_s << QVariantMap {{u"number"_s, 1.5}} << u"number"_s;
    QTest::newRow("number absent")
        << u"balloon"_s << QVariantMap {{u"number"_s, absent}} << u"number"_s;
    // qlonglong(1) << 40 needs more than 32 bits, so this row tests a value out of int range
    // rather than a wrong type.
    QTest::newRow("pageIndex beyond int")
        << u"balloon"_s << QVariantMap {{u"pageIndex"_s, qlonglong(1) << 40}} << u"pageIndex"_s;
    QTest::newRow("rectWidth text")
        << u"balloon"_s << QVariantMap {{u"rectWidth"_s, u"wide"_s}} << u"rectWidth"_s;
    QTest::newRow("inspectedAt not a date")
        << u"inspection"_s << QVariantMap {{u"inspectedAt"_s, u"next week"_s}} << u"inspectedAt"_s;
    QTest::newRow("places text") << u"inspection"_s << QVariantMap {{u"places"_s, u"two"_s}}
                                 << u"places"_s;
    QTest::newRow("balloonId absent")
        << u"inspection"_s << QVariantMap {{u"balloonId"_s, absent}} << u"balloonId"_s;
    QTest::newRow("x2 null") << u"annotation"_s << QVariantMap {{u"x2"_s, null}} << u"x2"_s;
}

// QFAIL is reached only when readAndWrite returns without throwing. The quotes around the table
// and field names keep a name that appears only inside another word from counting as a match.
void TestModels::unreadableRowsFail()
{
    QFETCH(QString, record);
    QFETCH(QVariantMap, changes);
    QFETCH(QString, field);
    try {
        readAndWrite(record, applied(validRow(record), changes));
        QFAIL("the row was read");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(u'"' + table(record) + u'"'), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u'"' + field + u'"'), qPrintable(e.message()));
    }
}

// Pairs input text with the expected stored text, and an empty stored value means
// parseStoredDateTime must return nothing. Offsets are converted to local time: 23:30 at -01:30
// plus one and a half hours gives 01:00 on 2024-05-02.
void TestModels::dateTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // empty: not a date

    QTest::newRow("milliseconds") << u"2024-05-01T14:03:22.123"_s << u"2024-05-01T14:03:22.123"_s;
    // Extra digits are cut, so .999999 gives .999 rather than rounding over into the next day.
    QTest::newRow("microseconds cut, not rounded")
        << u"2024-05-01T23:59:59.999999"_s << u"2024-05-01T23:59:59.999"_s;
    QTest::newRow("one fraction digit")
        << u"2024-05-01T14:03:22.5"_s << u"2024-05-01T14:03:22.500"_s;
    // A comma works as the decimal separator: ",25" gives ".250".
    QTest::newRow("comma fraction") << u"2024-05-01T14:03:22,25"_s << u"2024-05-01T14:03:22.250"_s;
    QTest::newRow("no seconds") << u"2024-05-01T14:03"_s << u"2024-05-01T14:03:00.000"_s;
    QTest::newRow("space separator") << u"2024-05-01 14:03:22"_s << u"2024-05-01T14:03:22.000"_s;
    QTest::newRow("basic form") << u"20240501T140322"_s << u"2024-05-01T14:03:22.000"_s;
    QTest::newRow("date only") << u"2024-05-01"_s << u"2024-05-01T00:00:00.000"_s;
    QTest::newRow("UTC") << u"2024-05-01T14:03:22Z"_s << u"2024-05-01T14:03:22.000"_s;
    QTest::newRow("negative offset")
        << u"2024-05-01T23:30:00-0130"_s << u"2024-05-02T01:00:00.000"_s;
    // Text that has the right shape but names no real day or hour is refused, and so is a mix of
    // the basic and extended forms.
    QTest::newRow("no such day") << u"2024-02-30"_s << QString();
    QTest::newRow("hour 25") << u"2024-05-01T25:00:00"_s << QString();
    QTest::newRow("mixed forms") << u"2024-0501"_s << QString();
    QTest::newRow("words") << u"yesterday"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

// Each parsed value must be in local time before it is written with toStoredDateTime and compared.
void TestModels::dateTimeText()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    const std::optional<QDateTime> parsed = parseStoredDateTime(text);
    QCOMPARE(parsed.has_value(), !stored.isEmpty());
    if (parsed) {
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(toStoredDateTime(*parsed), stored);
    }
}

// Fills most fields with non-default values, including non-ASCII text, newlines, tabs, backslashes
// and quotes, and requires fromMap(toMap(x)) to equal x for every record type. Designated
// initialisers must follow each struct's declaration order, or the code will not compile.
void TestModels::recordsRoundTrip()
{
    const Project project {.id = u"a3c1f9e2-7d4b-4c1e-9f2a-0b1c2d3e4f50"_s,
        .name = u"Gehäuse"_s,
        .partNumber = u"GH-7"_s,
        .revision = u"C"_s,
        .customer = u"Nord AG"_s,
        .status = ProjectStatus::completed,
        .createdAt = pinnedNow.addDays(-9),
        .updatedAt = pinnedNow,
        .notes = u"line 1\nline 2"_s};
    QCOMPARE(Project::fromMap(project.toMap()), project);

    const Drawing drawing {.id = u"d"_s,
        .projectId = project.id,
        .name = u"housing"_s,
        .filePath = u"C:\\Users\\me\\Documents\\drawings\\x\\housing.jpg"_s,
        .type = DrawingType::jpg,
        .pageCount = 1,
        .importedAt = pinnedNow,
        .revisions = {RevisionEntry {u"A"_s, u"first"_s, pinnedNow.addDays(-40), u"Ana"_s},
            RevisionEntry {u"B"_s, u"tab\t\"quoted\" \\ ü"_s, pinnedNow, u""_s}}};
    QCOMPARE(Drawing::fromMap(drawing.toMap()), drawing);

    InspectionData data {.id = u"b_insp"_s,
        .balloonId = u"b"_s,
        .dimensionValue = u"Ø6 H7"_s,
        .actualValue = u"6.004"_s};
    // InspectionData and Balloon get most fields through copyWith, so these round trips also
    // depend on copyWith carrying every field it is given.
    data = data.copyWith({.nominalValue = u"6"_s,
        .criticality = Criticality::major,
        .status = InspectionStatus::fail,
        .inspectedAt = pinnedNow,
        .supplier5 = u"6.01"_s,
        .gdtType = GdtSymbol::position,
        .places = 3,
        .calibrationDue = pinnedNow.addYears(1),
        .signOffInspector = true,
        .signOffCustomer = true});
    QCOMPARE(InspectionData::fromMap(data.toMap()), data);

    Balloon balloon {.id = u"b"_s, .drawingId = u"d"_s, .normalizedX = 0.125, .number = 9};
    balloon = balloon.copyWith({.leaderEndDx = -12.5,
        .shape = BalloonShape::hexagon,
        .color = 0x7F00FF00,
        .opacity = 0.4,
        .rectWidth = 0.02,
        .rectHeight = 0.01,
        .rotation = 270.0});
    // gdtSymbol and datumReference are set by assignment rather than through copyWith.
    balloon.gdtSymbol = GdtSymbol::flatnessDMP;
    balloon.datumReference = u"A B"_s;
    QCOMPARE(Balloon::fromMap(balloon.toMap()), balloon);

    const DrawingAnnotation annotation {.id = u"a"_s,
        .drawingId = u"d"_s,
        .pageIndex = 2,
        .type = AnnotationType::text,
        .x1 = 0.5,
        .text = u"check"_s,
        .colorValue = 0xFF2196F3,
        .isVisible = false};
    QCOMPARE(DrawingAnnotation::fromMap(annotation.toMap()), annotation);
    // color() must give red, green and blue from the low three bytes of colorValue, while the top
    // byte 0xFF matches QColor's default alpha of 255.
    QCOMPARE(annotation.color(), QColor(0x21, 0x96, 0xF3));
}

// Pins the exact revisions text: compact JSON, keys in the order rev, description, date, author,
// dates in the stored form, and quotes and newlines escaped as JSON requires. A drawing read from
// a row without revisions writes "[]".
void TestModels::revisionsJsonForm()
{
    Drawing drawing = Drawing::fromMap(validRow(u"drawing"_s));
    QCOMPARE(drawing.toMap().value(u"revisions"_s), QVariant(u"[]"_s));
    drawing = drawing.copyWith(
        {.revisions = QList<RevisionEntry> {{u"B"_s, u"say \"hi\"\n"_s, pinnedNow, u"Jo"_s}}});
    QCOMPARE(drawing.toMap().value(u"revisions"_s).toString(),
        u"[{\"rev\":\"B\",\"description\":\"say \\\"hi\\\"\\n\","
        "\"date\":\"2025-03-05T14:22:10.123\",\"author\":\"Jo\"}]"_s);
}

// A project's copyWith sets updatedAt to the clock's time even when no field is given, and keeps
// createdAt and the other fields. The valid row's updatedAt is in 2024, so equality with pinnedNow
// proves that it moved.
void TestModels::projectCopyWithMovesUpdatedAt()
{
    const Project project = Project::fromMap(validRow(u"project"_s));
    const Project same = project.copyWith({});
    QCOMPARE(same.status, project.status);
    QCOMPARE(same.updatedAt, pinnedNow);
    QCOMPARE(same.createdAt, project.createdAt);
    QCOMPARE(project.copyWith({.status = ProjectStatus::approvedFai}).status,
        ProjectStatus::approvedFai);
}

// copyWith with an empty parameter struct must return an equal balloon, including the rotation and
// inspectionData set by assignment. For a drawing, changing filePath must keep the revisions.
void TestModels::copyWithKeepsWhatIsNotGiven()
{
    Balloon balloon = Balloon::fromMap(validRow(u"balloon"_s));
    balloon.rotation = 90.0;
    balloon.inspectionData = InspectionData {.id = u"i"_s, .balloonId = balloon.id};
    QCOMPARE(balloon.copyWith({}), balloon);

    Drawing drawing = Drawing::fromMap(validRow(u"drawing"_s));
    drawing.revisions = {RevisionEntry {.rev = u"A"_s, .date = pinnedNow}};
    const Drawing moved = drawing.copyWith({.filePath = u"/elsewhere.pdf"_s});
    QCOMPARE(moved.revisions, drawing.revisions);
    QCOMPARE(moved.filePath, u"/elsewhere.pdf"_s);
}

// Runs 600 seeded rounds. Each round picks a record kind, starts from its valid row (or, about one
// round in four, from an empty map) and overwrites 1 to 5 random keys with random values. A read
// may throw Error, but any map that was read must give the same map when read again.
void TestModels::fuzzFromMap()
{
    const QStringList records {
        u"project"_s, u"drawing"_s, u"balloon"_s, u"inspection"_s, u"annotation"_s};
    QStringList keys;
    for (const QString &record : records)
        keys += validRow(record).keys();
    // Adds the keys that default-constructed records write, plus the revisions and notes fields, a
    // column no record knows, and an empty key.
    keys += InspectionData {}.toMap().keys();
    keys += Balloon {}.toMap().keys();
    keys += {u"revisions"_s, u"notes"_s, u"unknownColumn"_s, QString()};
    keys.removeDuplicates();

    // A fixed seed keeps the generated rows the same on every run, so a failure repeats.
    QRandomGenerator random(20250305);
    // One time in three, builds 0 to 11 printable ASCII characters (bounded excludes its upper
    // limit, 0x7F). Otherwise it picks an edge text: an enum name, a valid and an out-of-range
    // date, revision JSON, a NUL character, a 22-digit number, or NaN.
    const auto randomText = [&random] {
        static const QStringList samples {u""_s, u"inProgress"_s, u"straightnessSurface"_s,
            u"2024-05-01T14:03:22.123"_s, u"2024-13-45T99:99:99"_s, u"+275760-09-13"_s,
            u"[{\"rev\":1}]"_s, u"[]"_s, u"\u0000\uFFFF"_s, u"9999999999999999999999"_s, u"-0"_s,
            u"NaN"_s};
        if (random.bounded(3) == 0) {
            QString s;
            const int n = random.bounded(12);
            for (int i = 0; i < n; ++i)
                s += QChar(char16_t(random.bounded(0x20, 0x7F)));
            return s;
        }
        return samples[random.bounded(samples.size())];
    };
    // Picks one of eleven kinds with equal chance: invalid, null, ints from -3 to 2, signed and
    // unsigned 64-bit values, doubles in [-0.5, 1.5), infinity, bool, bytes, a list, or text.
    // Unlike applied, row.insert stores an invalid value instead of removing the key.
    const auto randomValue = [&]() -> QVariant {
        switch (random.bounded(11)) {
        case 0:
            return {};
        case 1:
            return null;
        case 2:
            return random.bounded(-3, 3);
        case 3:
            return qlonglong(random.generate64());
        case 4:
            return QVariant::fromValue(qulonglong(random.generate64()));
        case 5:
            return random.bounded(2.0) - 0.5;
        case 6:
            return std::numeric_limits<double>::infinity();
        case 7:
            return random.bounded(2) == 1;
        case 8:
            return QByteArray("\x00\x01SQLite", 8);
        case 9:
            return QVariantList {1, u"x"_s};
        default:
            return randomText();
        }
    };

    int readable = 0;
    for (int n = 0; n < 600; ++n) {
        const QString record = records[random.bounded(records.size())];
        QVariantMap row = random.bounded(4) == 0 ? QVariantMap() : validRow(record);
        const int mutations = random.bounded(1, 6);
        for (int m = 0; m < mutations; ++m)
            row.insert(keys[random.bounded(keys.size())], randomValue());
        try {
            const QVariantMap written = readAndWrite(record, row);
            // Whatever was read writes a row that reads back the same.
            QCOMPARE(readAndWrite(record, written), written);
            ++readable;
        } catch (const Error &) {
            // A clear refusal is the expected outcome for a damaged row.
        }
    }
    // Makes sure the stability check ran often enough to mean something, rather than passing
    // because every row was refused.
    QVERIFY2(readable > 50, "the generator should also produce readable rows");
}

// Starts from valid revisions JSON and makes 400 variants, each with 1 to 4 random inserts,
// deletions or replacements drawn from JSON syntax characters. The drawing must always read with
// its id intact. Whatever revisions it kept must come back equal after being written to JSON and
// read again. Each round overwrites revisions in the reused row.
void TestModels::fuzzRevisionsJson()
{
    const QString valid = RevisionEntry::listToJson(
        {RevisionEntry {u"A"_s, u"first issue"_s, pinnedNow.addDays(-30), u"Ana"_s},
            RevisionEntry {u"B"_s, u"hole moved"_s, pinnedNow, u"Bo"_s}});
    const QString alphabet = u"[]{}\":,0123456789.-eE truefalsnul\\u"_s;
    QRandomGenerator random(7);
    QVariantMap row = validRow(u"drawing"_s);
    for (int n = 0; n < 400; ++n) {
        QString text = valid;
        const int edits = random.bounded(1, 5);
        for (int e = 0; e < edits; ++e) {
            // at may equal text.size(). An insert there appends, a remove there does nothing, and
            // a replacement is skipped by the bound check.
            const int at = random.bounded(int(text.size()) + 1);
            const QChar c = alphabet[random.bounded(alphabet.size())];
            switch (random.bounded(3)) {
            case 0:
                text.insert(at, c);
                break;
            case 1:
                text.remove(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = c;
            }
        }
        row.insert(u"revisions"_s, text);
        // A damaged history never makes the drawing unreadable.
        const Drawing drawing = Drawing::fromMap(row);
        QCOMPARE(drawing.id, u"d"_s);
        QCOMPARE(RevisionEntry::listFromJson(RevisionEntry::listToJson(drawing.revisions)),
            drawing.revisions);
    }
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
