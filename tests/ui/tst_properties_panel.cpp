/*
 * Tests the balloon properties panel against real providers and a temporary database, without the
 * full app. init pins Clock to a fixed instant that moves on one millisecond per read, builds
 * providers over a new database, and wires the panel as the viewer does. Edits are stored through
 * the drawing's balloon list, and each change of that list shows the current balloon again.
 * current reads a balloon from provider state, while stored reads its inspection record back from
 * the database, so tests can check what was really saved. show records which id the change handler
 * refreshes.
 */
#include "common/clock.h"
#include "database/database_service.h"
#include "providers/balloons_notifier.h"
#include "providers/providers.h"
#include "widgets/app_toast.h"
#include "widgets/inspection/balloon_properties_panel.h"
#include "widgets/inspection/inspection_chip.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;
using Field = BalloonPropertiesPanel::Field;

namespace {

// Every test works on this one drawing, and balloons() returns its notifier.
const QString drawingId = u"drawing1"_s;

} // namespace

class TestPropertiesPanel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void typingSavesSilently();
    void saveChangesStoresTheRestAndConfirms();
    void removedPhotoIsGoneAfterSave();
    void recordlessBalloonIgnoresClassAndGdtButTypingCreatesTheRecord();
    void quickFixesFillAndSave();
    void gdtSwitchOffClearsTheType();
    void calibrationOverdue_data();
    void calibrationOverdue();

private:
    BalloonsNotifier &balloons() const { return m_providers->balloonsProvider(drawingId); }
    Balloon current(const QString &id) const;
    InspectionData stored(const QString &id) const;
    void show(const Balloon &balloon);

    // Made again in each init, which drops the previous directory and its database file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<Providers> m_providers;
    std::unique_ptr<QWidget> m_window;
    // The panel is owned by m_window; this raw pointer is cleared in cleanup before the window is
    // destroyed.
    BalloonPropertiesPanel *m_panel = nullptr;
    // The id the change handler shows again; while it is empty, changes do not touch the panel.
    QString m_shownId;
    QDateTime m_now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    // Goes up on every clock read, so reads differ by one millisecond and stay ordered while the
    // date stays that of m_now.
    qint64 m_tick = 0;
};

void TestPropertiesPanel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestPropertiesPanel::init()
{
    // Reads return m_now plus 1 ms, then plus 2 ms, and so on, which keeps times fixed but
    // distinct.
    Clock::setSource([this] { return m_now.addMSecs(++m_tick); });
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>(m_dir->filePath(u"t.db"_s));
    m_providers = std::make_unique<Providers>(*m_db);
    m_window = std::make_unique<QWidget>();
    // Toasts go into this window, so AppToast::current can be checked.
    AppToast::setOverlayLayer(m_window.get());
    m_panel = new BalloonPropertiesPanel(m_window.get());
    m_panel->resize(240, 800);
    // Wired as the viewer wires it: stores through the balloon list, and every new list
    // gives the panel the shown balloon again.
    m_panel->setCallbacks({.onDelete = {},
        .onInspection = [this](const InspectionData &record,
                            const QString &runKey) { balloons().updateInspection(record, runKey); },
        .onUndo = [this] { balloons().undo(); },
        .onRedo = [this] { balloons().redo(); }});
    // Sends every list change back to the panel as the stored balloon, so edits from elsewhere and
    // undo show up in its fields.
    connect(&balloons(), &BalloonsNotifier::changed, m_panel, [this] {
        if (!m_shownId.isEmpty())
            m_panel->setBalloon(current(m_shownId));
    });
    m_window->resize(300, 820);
    m_window->show();
    // Visibility checks below only hold once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestPropertiesPanel::cleanup()
{
    m_panel = nullptr;
    m_shownId.clear();
    // Destroying the window deletes the panel, the receiver of the changed connection, before
    // providers and database go.
    m_window.reset();
    m_providers.reset();
    m_db.reset();
    // An empty source puts Clock back on its default for other tests.
    Clock::setSource({});
}

Balloon TestPropertiesPanel::current(const QString &id) const
{
    for (const Balloon &b : balloons().state()) {
        if (b.id == id)
            return b;
    }
    // An unknown id gives a default Balloon.
    return {};
}

InspectionData TestPropertiesPanel::stored(const QString &id) const
{
    // Reads the database directly, not provider state; a missing balloon or record gives a default
    // InspectionData.
    for (const Balloon &b : m_db->getBalloonsForDrawing(drawingId)) {
        if (b.id == id)
            return b.inspectionData.value_or(InspectionData {});
    }
    return {};
}

void TestPropertiesPanel::show(const Balloon &balloon)
{
    m_shownId = balloon.id;
    m_panel->setBalloon(balloon);
}

void TestPropertiesPanel::typingSavesSilently()
{
    const Balloon b = balloons().addBalloon({.x = 0.2, .y = 0.3});
    show(b);
    QLineEdit *nominal = m_panel->field(Field::nominal);
    QTest::keyClicks(nominal, u"12.5"_s);
    // Each keystroke stores the field with no toast, or at most one already leaving.
    QCOMPARE(stored(b.id).nominalValue, std::optional(u"12.5"_s));
    QVERIFY(!AppToast::current() || AppToast::current()->isLeaving());
    // Clearing the field stores nothing: the stored nominal stays.
    nominal->selectAll();
    QTest::keyClick(nominal, Qt::Key_Backspace);
    // Clearing a field stores nothing, so the saved nominal stays.
    QCOMPARE(stored(b.id).nominalValue, std::optional(u"12.5"_s));

    // Typing the inspector stores the other fields, not the inspector.
    m_panel->field(Field::method)->setText(u"CMM"_s);
    // setText alone stored nothing; typing the inspector stores the method but holds the inspector
    // back.
    QTest::keyClicks(m_panel->field(Field::inspector), u"Ana"_s);
    QCOMPARE(stored(b.id).measurementMethod, std::optional(u"CMM"_s));
    QCOMPARE(stored(b.id).inspector, std::nullopt);

    // A change made elsewhere (the table, an undo) reaches the fields it changed, and leaves
    // a name typed but not yet saved where it is.
    balloons().updateInspection(stored(b.id).copyWith({.instrument = u"Gauge 4"_s}));
    // The instrument arrives through the changed handler, while the inspector typed but not yet
    // stored stays in its field.
    QCOMPARE(m_panel->field(Field::instrument)->text(), u"Gauge 4"_s);
    QCOMPARE(m_panel->field(Field::inspector)->text(), u"Ana"_s);
    // Undo reverts only the instrument change, so the method stays.
    balloons().undo();
    QVERIFY(m_panel->field(Field::instrument)->text().isEmpty());
    QCOMPARE(m_panel->field(Field::method)->text(), u"CMM"_s);
}

void TestPropertiesPanel::saveChangesStoresTheRestAndConfirms()
{
    const Balloon b = balloons().addBalloon({.x = 0.2, .y = 0.3});
    show(b);
    m_panel->field(Field::inspector)->setText(u"Ana Reyes"_s);
    m_panel->field(Field::serialNumber)->setText(u"SN-7"_s);
    // By the checks below, index 1 is the QE sign-off and stays off for the inspector.
    m_panel->toggleSignOff(1);
    m_panel->generateNcrNumber();
    QCOMPARE(m_panel->field(Field::ncrNumber)->text(), u"NCR-2026-12001"_s);
    // The save button stores the fields typing kept back, such as inspector and serial number.
    QTest::mouseClick(m_panel->findChild<QPushButton *>(u"saveChangesButton"_s), Qt::LeftButton);
    const InspectionData record = stored(b.id);
    QCOMPARE(record.inspector, std::optional(u"Ana Reyes"_s));
    QCOMPARE(record.serialNumber, std::optional(u"SN-7"_s));
    QCOMPARE(record.ncrNumber, std::optional(u"NCR-2026-12001"_s));
    QVERIFY(record.signOffQE);
    QVERIFY(!record.signOffInspector);
    QCOMPARE(AppToast::current()->title(), u"Balloon Properties Saved"_s);
    // The first balloon added is numbered 1.
    QCOMPARE(AppToast::current()->subtitle(), u"Balloon #1 inspection data updated"_s);

    // An unsaved toggle is lost when another balloon is shown.
    const Balloon other = balloons().addBalloon({.x = 0.4, .y = 0.3});
    // Toggled but not saved, so showing another balloon discards it.
    m_panel->toggleSignOff(2);
    show(other);
    show(current(b.id));
    QVERIFY(!m_panel->signOff(2));
    QVERIFY(m_panel->signOff(1));
}

void TestPropertiesPanel::removedPhotoIsGoneAfterSave()
{
    const Balloon b = balloons().addBalloon({.x = 0.2, .y = 0.3});
    show(b);
    const QString photo = m_dir->filePath(u"evidence.png"_s);
    // The picker and opener are replaced so no file dialog or outside viewer opens; the path is
    // never created.
    m_panel->setPhotoPicker([photo](QWidget *) { return photo; });
    QString opened;
    m_panel->setPhotoOpener([&opened](const QString &path) { opened = path; });
    auto *attach = m_panel->findChild<QPushButton *>(u"photoButton"_s);
    QCOMPARE(attach->text(), u"Attach Photo Evidence"_s);
    QTest::mouseClick(attach, Qt::LeftButton);
    QCOMPARE(attach->text(), u"Replace Photo"_s);
    // The attached path is only stored on save.
    m_panel->save();
    QCOMPARE(stored(b.id).photoPath, std::optional(photo));
    m_panel->openPhoto();
    QCOMPARE(opened, photo);

    m_panel->removePhoto();
    m_panel->save();
    QCOMPARE(stored(b.id).photoPath, std::nullopt);
    // Showing an empty balloon in between makes the panel reload every field from the stored
    // record.
    show(Balloon {});
    show(current(b.id));
    QVERIFY(m_panel->photoPath().isEmpty());
    QCOMPARE(attach->text(), u"Attach Photo Evidence"_s);
}

void TestPropertiesPanel::recordlessBalloonIgnoresClassAndGdtButTypingCreatesTheRecord()
{
    // Inserted without inspection data, then load() reads it back from the database into the
    // provider.
    const Balloon bare {.id = drawingId + u"_bare"_s, .drawingId = drawingId, .number = 4};
    m_db->insertBalloon(bare);
    balloons().load();
    show(current(bare.id));
    // With no record, class and GD&T choices change the panel only; no record is created.
    m_panel->chooseCriticality(Criticality::critical);
    m_panel->chooseGdtSymbol(GdtSymbol::position);
    QVERIFY(m_panel->isGdtEnabled());
    QCOMPARE(current(bare.id).inspectionData, std::nullopt);

    // Typing creates the record with id balloon id + "_insp" and class minor; the earlier critical
    // choice is not kept.
    QTest::keyClicks(m_panel->field(Field::description), u"Bore"_s);
    const std::optional<InspectionData> created = current(bare.id).inspectionData;
    QVERIFY(created);
    QCOMPARE(created->id, bare.id + u"_insp"_s);
    QCOMPARE(created->featureDescription, std::optional(u"Bore"_s));
    QCOMPARE(created->criticality, Criticality::minor);

    // With a record the class is stored at once.
    m_panel->chooseCriticality(Criticality::critical);
    QCOMPARE(stored(bare.id).criticality, Criticality::critical);
    QVERIFY(m_panel->findChild<InspectionChip *>(u"criticality_critical"_s)->isChecked());
}

void TestPropertiesPanel::quickFixesFillAndSave()
{
    const Balloon b = balloons().addBalloon({.x = 0.2, .y = 0.3});
    show(b);
    m_panel->field(Field::nominal)->setText(u"Ø 12.5"_s);
    // The ±0.10 chip stores the nominal and tolerance +0.100 with limits 12.5 ± 0.1 = 12.600 and
    // 12.400, reading the number past the Ø prefix.
    QTest::mouseClick(m_panel->findChild<InspectionChip *>(u"chip_±0.10"_s), Qt::LeftButton);
    InspectionData record = stored(b.id);
    QCOMPARE(record.nominalValue, std::optional(u"Ø 12.5"_s));
    QCOMPARE(record.tolerancePlus, std::optional(u"+0.100"_s));
    QCOMPARE(record.upperLimit, std::optional(u"12.600"_s));
    QCOMPARE(record.lowerLimit, std::optional(u"12.400"_s));

    // Enter in a field recalculates from the nominal.
    m_panel->field(Field::nominal)->setText(u"25 ±0.2"_s);
    m_panel->field(Field::tolerancePlus)->clear();
    m_panel->field(Field::toleranceMinus)->clear();
    // With both tolerance fields cleared, Return takes ±0.2 from the nominal text, giving 25.200
    // and 24.800.
    QTest::keyClick(m_panel->field(Field::instrument), Qt::Key_Return);
    record = stored(b.id);
    QCOMPARE(record.upperLimit, std::optional(u"25.200"_s));
    QCOMPARE(record.lowerLimit, std::optional(u"24.800"_s));
}

void TestPropertiesPanel::gdtSwitchOffClearsTheType()
{
    const Balloon b = balloons().addBalloon({.x = 0.2, .y = 0.3});
    show(b);
    QVERIFY(!m_panel->isGdtEnabled());
    // Choosing a symbol stores it and turns GD&T on.
    m_panel->chooseGdtSymbol(GdtSymbol::parallelism);
    QCOMPARE(stored(b.id).gdtType, std::optional(GdtSymbol::parallelism));
    QVERIFY(m_panel->findChild<QWidget *>(u"gdtCard"_s)->isVisibleTo(m_panel));
    auto *toggle = m_panel->findChild<QAbstractButton *>(u"gdtSwitch"_s);
    // Switching off clears the stored type, and it stays off after a reload.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!m_panel->isGdtEnabled());
    QCOMPARE(stored(b.id).gdtType, std::nullopt);
    show(Balloon {});
    show(current(b.id));
    QVERIFY(!m_panel->isGdtEnabled());
}

void TestPropertiesPanel::calibrationOverdue_data()
{
    QTest::addColumn<int>("daysFromToday");
    QTest::addColumn<bool>("overdue");
    // As the row name says, a date picked for today is taken at midnight, which lies before the
    // clock's 10:00, so today counts as overdue.
    QTest::newRow("yesterday") << -1 << true;
    QTest::newRow("today, picked at midnight") << 0 << true;
    QTest::newRow("tomorrow") << 1 << false;
}

void TestPropertiesPanel::calibrationOverdue()
{
    QFETCH(int, daysFromToday);
    QFETCH(bool, overdue);
    const Balloon b = balloons().addBalloon({.x = 0.2, .y = 0.3});
    show(b);
    const QDate chosen = m_now.date().addDays(daysFromToday);
    // The stub returns the chosen date without opening a picker.
    m_panel->setDatePicker([chosen](QWidget *, const QDate &) { return chosen; });
    // Picking a date stores it and confirms at once, with no save press.
    QTest::mouseClick(m_panel->findChild<QPushButton *>(u"calibrationDueField"_s), Qt::LeftButton);
    QCOMPARE(stored(b.id).calibrationDue->date(), chosen);
    QCOMPARE(AppToast::current()->title(), u"Balloon Properties Saved"_s);
    auto *field = m_panel->findChild<QPushButton *>(u"calibrationDueField"_s);
    QCOMPARE(field->property("overdue").toBool(), overdue);
    // The field shows the date as dd/MM/yyyy.
    QCOMPARE(field->text(), chosen.toString(u"dd/MM/yyyy"_s));
}

QTEST_MAIN(TestPropertiesPanel)
#include "tst_properties_panel.moc"
