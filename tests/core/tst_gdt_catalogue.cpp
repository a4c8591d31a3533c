/*
 * Checks the GD&T symbol catalogue through its public lookups: the filter chips and their symbol
 * counts, the combined chip-and-search filter, and single entries. The search is trimmed and
 * matched regardless of case, and it reaches more than display names, since "datum" and a glyph
 * both find symbols. A chip limits the result to its category, and results keep catalogue order.
 */
#include "services/recognition/gdt_catalogue.h"

#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

using Category = std::optional<GdtCategory>;
// Lets an optional category be a test-data column; an empty optional stands for the All chip.
Q_DECLARE_METATYPE(Category)

class TestGdtCatalogue final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chipCounts();
    void filter_data();
    void filter();
    void entries();
};

void TestGdtCatalogue::chipCounts()
{
    // The All chip comes first and lists 18 symbols, and the five category chips list 6 + 4 + 2 +
    // 4 + 2 = 18.
    QStringList chips;
    QList<qsizetype> counts;
    for (const Category &chip : GdtCatalogue::filterChips()) {
        chips.append(GdtCatalogue::filterChipName(chip));
        counts.append(GdtCatalogue::symbolsIn(chip).size());
    }
    QCOMPARE(chips,
        (QStringList {
            u"All"_s, u"Form"_s, u"Orientation"_s, u"Profile"_s, u"Location"_s, u"Runout"_s}));
    QCOMPARE(counts, (QList<qsizetype> {18, 6, 4, 2, 4, 2}));
}

void TestGdtCatalogue::filter_data()
{
    QTest::addColumn<Category>("category");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("names");
    using S = GdtSymbol;
    const auto names = [](std::initializer_list<GdtSymbol> symbols) {
        QStringList list;
        for (const GdtSymbol s : symbols)
            list.append(GdtCatalogue::displayName(s));
        return list;
    };
    QTest::newRow("datum") << Category() << u"datum"_s
                           << names({S::straightnessSurface, S::straightnessDML, S::flatnessSurface,
                                  S::flatnessDMP, S::circularity, S::cylindricity, S::parallelism,
                                  S::perpendicularityFeature, S::angularity, S::symmetry,
                                  S::runout});
    QTest::newRow("glyph") << Category() << u"⊕"_s << names({S::position, S::positionMMC});
    // " FORM " is trimmed and matched regardless of case. The last match, profile of surface,
    // comes from "form" inside "uniform", as the row name says.
    QTest::newRow("form, also in uniform")
        << Category() << u" FORM "_s
        << names({S::straightnessSurface, S::straightnessDML, S::flatnessSurface, S::flatnessDMP,
               S::circularity, S::cylindricity, S::profileOfSurface});
    // The chip and the search combine, and no profile symbol matches "runout", so nothing is left.
    QTest::newRow("chip and search")
        << Category(GdtCategory::profile) << u"runout"_s << QStringList {};
    // A blank search counts as no search, which leaves just the chip's symbols.
    QTest::newRow("chip alone") << Category(GdtCategory::runout) << u"  "_s
                                << QStringList {u"Runout"_s, u"Total Runout"_s};
}

void TestGdtCatalogue::filter()
{
    QFETCH(Category, category);
    QFETCH(QString, search);
    QFETCH(QStringList, names);
    QStringList got;
    // Symbols are compared by display name, so a failing row prints readable text.
    for (const GdtSymbol s : GdtCatalogue::filter(category, search))
        got.append(GdtCatalogue::displayName(s));
    QCOMPARE(got, names);
}

// The entries other screens quote verbatim.
void TestGdtCatalogue::entries()
{
    QCOMPARE(GdtCatalogue::glyph(GdtSymbol::totalRunout), u"\u21D7"_s);
    QCOMPARE(GdtCatalogue::glyph(GdtSymbol::straightnessDML), u"\u27F6"_s);
    QCOMPARE(
        GdtCatalogue::displayName(GdtSymbol::perpendicularityFOS), u"Perpendicularity (FOS)"_s);
    QCOMPARE(
        GdtCatalogue::categoryName(GdtCatalogue::category(GdtSymbol::symmetry)), u"Location"_s);
    QCOMPARE(GdtCatalogue::categoryColor(GdtSymbol::angularity), QColor::fromRgba(0xFFFF9800));
    QCOMPARE(GdtCatalogue::datumRule(GdtCategory::profile), u"Datum Optional"_s);
    QCOMPARE(GdtCatalogue::filterChipColor(std::nullopt), QColor::fromRgba(0xFF3B82F6));
    QCOMPARE(GdtCatalogue::summary(GdtSymbol::runout), u"Circular runout during 360° rotation"_s);
}

QTEST_GUILESS_MAIN(TestGdtCatalogue)
#include "tst_gdt_catalogue.moc"
