/*
 * Tests how DetectedFeature reads and writes JSON, how copyWith works and what its text form looks
 * like, using QtTest. The fromJson test is table-driven: each row of fromJson_data gives raw JSON
 * bytes, whether the read must succeed, and the expected feature. The toJson test writes a default
 * feature and a fully set one, then reads the full one back so writing and reading are checked
 * against each other. The copyWith and toString tests compare against features built by hand. No
 * state is shared between slots, because each one builds its own features.
 */
#include "models/detected_feature.h"

#include <QJsonDocument>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

// Without this declaration, QTest::addColumn<DetectedFeature> and QFETCH could not store the type
// in a data row.
Q_DECLARE_METATYPE(markora::DetectedFeature)

class TestDetectedFeature final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromJson_data();
    void fromJson();
    void toJsonWritesOptionalKeysOnlyWhenPresent();
    void copyWithKeepsWhatIsNotGiven();
    void textForm();
};

void TestDetectedFeature::fromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<DetectedFeature>("expected");

    // An empty object reads as a default feature, so every key is optional.
    QTest::newRow("defaults") << QByteArray("{}") << true << DetectedFeature {};
    // A JSON null is treated like a missing key: the field takes its default and the read still
    // succeeds.
    QTest::newRow("nulls take defaults")
        << QByteArray(R"({"balloonNumber":null,"normalizedX":null,"criticality":null})") << true
        << DetectedFeature {};
    // Here the integer 1 reads as normalizedX 1.0. The gdtType value "  True_Position " is
    // trimmed, its underscore turned into a space and the result lowercased, so it lands in
    // gdtTypeName as "true position".
    QTest::newRow("everything") << QByteArray(
        R"({"balloonNumber":3,"normalizedX":1,"normalizedY":0.25,)"
        R"("normalizedX1":0,"normalizedY1":0.1,"normalizedX2":0.75,"normalizedY2":0.5,)"
        R"("rectWidth":0.2,"rectHeight":0.1,"featureDescription":"⊕ 0.1 A",)"
        R"("nominalValue":"0.1","tolerancePlus":"0.1","toleranceMinus":"0.000",)"
        R"("upperLimit":"0.100","lowerLimit":"0.000","measurementMethod":"CMM",)"
        R"("criticality":"critical","gdtSymbol":"position","datumReference":"A",)"
        R"("gdtType":"  True_Position "})")
                                << true
                                << DetectedFeature {.balloonNumber = 3,
                                       .normalizedX = 1.0,
                                       .normalizedY = 0.25,
                                       .normalizedX1 = 0.0,
                                       .normalizedY1 = 0.1,
                                       .normalizedX2 = 0.75,
                                       .normalizedY2 = 0.5,
                                       .rectWidth = 0.2,
                                       .rectHeight = 0.1,
                                       .featureDescription = u"⊕ 0.1 A"_s,
                                       .nominalValue = u"0.1"_s,
                                       .tolerancePlus = u"0.1"_s,
                                       .toleranceMinus = u"0.000"_s,
                                       .upperLimit = u"0.100"_s,
                                       .lowerLimit = u"0.000"_s,
                                       .measurementMethod = u"CMM"_s,
                                       .criticality = u"critical"_s,
                                       .gdtSymbol = GdtSymbol::position,
                                       .datumReference = u"A"_s,
                                       .gdtTypeName = u"true position"_s};
    // An unrecognised symbol name does not fail the read; it reads as straightnessSurface rather
    // than as absent.
    QTest::newRow("unknown symbol name")
        << QByteArray(R"({"gdtSymbol":"wobble"})") << true
        << DetectedFeature {.gdtSymbol = GdtSymbol::straightnessSurface};
    // The gdtTypeName key is read as well as gdtType, and its value is lowercased the same way.
    QTest::newRow("type name from the second key") << QByteArray(
        R"({"gdtTypeName":"FLATNESS"})") << true << DetectedFeature {.gdtTypeName = u"flatness"_s};
    // " _ " becomes empty once underscores and spaces are stripped, and an empty name is stored as
    // absent.
    QTest::newRow("blank type name is absent")
        << QByteArray(R"({"gdtType":" _ "})") << true << DetectedFeature {};
    QTest::newRow("underscores around the name")
        << QByteArray(R"({"gdtType":"__True_Position_"})") << true
        << DetectedFeature {.gdtTypeName = u"true position"_s};
    // A value of the wrong JSON type fails the whole read instead of falling back to a default.
    // Examples are text where a number belongs, or a non-integer balloon number such as 2.5. The
    // expected column of these rows is never compared.
    QTest::newRow("text balloon number")
        << QByteArray(R"({"balloonNumber":"3"})") << false << DetectedFeature {};
    QTest::newRow("fractional balloon number")
        << QByteArray(R"({"balloonNumber":2.5})") << false << DetectedFeature {};
    QTest::newRow("text position")
        << QByteArray(R"({"normalizedX":"0.5"})") << false << DetectedFeature {};
    QTest::newRow("number as text field")
        << QByteArray(R"({"nominalValue":12.5})") << false << DetectedFeature {};
    QTest::newRow("number as symbol")
        << QByteArray(R"({"gdtSymbol":3})") << false << DetectedFeature {};
    QTest::newRow("list as type name")
        << QByteArray(R"({"gdtType":["x"]})") << false << DetectedFeature {};
}

void TestDetectedFeature::fromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(DetectedFeature, expected);
    const std::optional<DetectedFeature> read
        = DetectedFeature::fromJson(QJsonDocument::fromJson(json).object());
    // Only a successful read is compared, and its toString output serves as the failure message.
    QCOMPARE(read.has_value(), ok);
    if (ok)
        QVERIFY2(*read == expected, qPrintable(read->toString()));
}

void TestDetectedFeature::toJsonWritesOptionalKeysOnlyWhenPresent()
{
    // A default feature writes exactly these eleven keys and leaves out the optional geometry and
    // GD&T keys. QJsonObject::keys returns the keys sorted, so the list is alphabetical.
    const QJsonObject bare = DetectedFeature {}.toJson();
    QCOMPARE(bare.keys(),
        (QStringList {u"balloonNumber"_s, u"criticality"_s, u"featureDescription"_s,
            u"lowerLimit"_s, u"measurementMethod"_s, u"nominalValue"_s, u"normalizedX"_s,
            u"normalizedY"_s, u"toleranceMinus"_s, u"tolerancePlus"_s, u"upperLimit"_s}));
    QVERIFY(bare.value(u"featureDescription"_s).isNull());
    // An unset description is written as JSON null, while criticality is written with its default
    // "minor".
    QCOMPARE(bare.value(u"criticality"_s).toString(), u"minor"_s);

    const DetectedFeature full {.balloonNumber = 2,
        .normalizedX1 = 0.1,
        .normalizedY1 = 0.2,
        .normalizedX2 = 0.3,
        .normalizedY2 = 0.4,
        .rectWidth = 0.2,
        .rectHeight = 0.2,
        .featureDescription = u"Ø10 H7"_s,
        .gdtSymbol = GdtSymbol::totalRunout,
        .datumReference = u"A"_s,
        .gdtTypeName = u"total runout"_s};
    const QJsonObject json = full.toJson();
    // The left and top edges are not written even when set; the right and bottom edges and the
    // rectangle size do survive the round trip.
    QVERIFY(!json.contains(u"normalizedX1"_s));
    QVERIFY(!json.contains(u"normalizedY1"_s));
    QCOMPARE(json.value(u"gdtSymbol"_s).toString(), u"totalRunout"_s);
    QCOMPARE(json.value(u"gdtTypeName"_s).toString(), u"total runout"_s);

    // Everything written reads back; the left and top edges are not written.
    DetectedFeature expected = full;
    expected.normalizedX1.reset();
    expected.normalizedY1.reset();
    QCOMPARE(DetectedFeature::fromJson(json), expected);
}

void TestDetectedFeature::copyWithKeepsWhatIsNotGiven()
{
    const DetectedFeature original {.balloonNumber = 4,
        .normalizedX1 = 0.1,
        .featureDescription = u"12.5"_s,
        .nominalValue = u"12.5"_s,
        .gdtSymbol = GdtSymbol::position,
        .datumReference = u"A"_s};
    // Each field given in the argument replaces the original's value, and every field not given is
    // kept.
    const DetectedFeature copy = original.copyWith({.criticality = u"critical"_s,
        .nominalValue = u"12.6"_s,
        .normalizedX = 0.3,
        .normalizedY2 = 0.9,
        .tolerancePlus = u"+0.1"_s});
    DetectedFeature expected = original;
    expected.criticality = u"critical"_s;
    expected.nominalValue = u"12.6"_s;
    expected.normalizedX = 0.3;
    expected.normalizedY2 = 0.9;
    expected.tolerancePlus = u"+0.1"_s;
    QCOMPARE(copy, expected);
    // An empty set of overrides yields a copy equal to the original.
    QCOMPARE(original.copyWith({}), original);
}

void TestDetectedFeature::textForm()
{
    const DetectedFeature f {.balloonNumber = 3,
        .normalizedX = 0.41249,
        .normalizedY = 0.25,
        .featureDescription = u"Ø 10"_s,
        .nominalValue = u"10"_s,
        .tolerancePlus = u"+0.1"_s,
        .toleranceMinus = u"-0.1"_s};
    // Coordinates are printed to three decimals (0.41249 becomes 0.412, 0.25 becomes 0.250).
    // Tolerances are printed as stored, signs included, hence "±+0.1/-0.1".
    QCOMPARE(
        f.toString(), u"DetectedFeature(#3 \"Ø 10\" at (0.412, 0.250) nominal=10 ±+0.1/-0.1)"_s);
    // A default feature is balloon 1 at (0.5, 0.5), and each absent text prints as "null".
    QCOMPARE(DetectedFeature {}.toString(),
        u"DetectedFeature(#1 \"null\" at (0.500, 0.500) nominal=null ±null/null)"_s);
}

// This macro supplies main() without a GUI application. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDetectedFeature)
#include "tst_detected_feature.moc"
