/*
 * Checks that stored enum names parse back into the right enum. Each name is offered to three
 * enums in turn, and the first one that accepts it must print it as "Type.name", so a row fails if
 * an earlier enum also accepts the name.
 */
#include "models/enums.h"

#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

class TestEnums final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedNamesRoundTrip_data();
    void storedNamesRoundTrip();
};

void TestEnums::storedNamesRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("debugText");
    QTest::newRow("approvedFai") << u"approvedFai"_s << u"ProjectStatus.approvedFai"_s;
    QTest::newRow("na") << u"na"_s << u"InspectionStatus.na"_s;
    QTest::newRow("totalRunout") << u"totalRunout"_s << u"GdtSymbol.totalRunout"_s;
}

void TestEnums::storedNamesRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, debugText);
    QString got;
    if (auto s = enumFromName<ProjectStatus>(text))
        got = enumDebugText(*s);
    else if (auto i = enumFromName<InspectionStatus>(text))
        got = enumDebugText(*i);
    else if (auto g = enumFromName<GdtSymbol>(text))
        got = enumDebugText(*g);
    QCOMPARE(got, debugText);
    // "Minor" is not accepted as a Criticality name, so the call returns the default given as its
    // second argument.
    QCOMPARE(enumFromName<Criticality>(u"Minor", Criticality::major), Criticality::major);
}

QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
