// The first-article facts edited in their sheet on the project screen and stored with the
// project, and the one-time question for the names the reports print.

#include "common/clock.h"
#include "common/preferences.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"
#include "screens/project_detail_screen.h"
#include "services/export/report_settings.h"
#include "widgets/export/report_names_dialog.h"
#include "widgets/project_detail/first_article_sheet.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

class TestFirstArticle final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test-only locations, so settings written by the tests do
    // not touch the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A fixed clock makes createdAt and updatedAt identical and repeatable for every run;
        // cleanup clears this source again.
        Clock::setSource([] { return QDateTime(QDate(2027, 3, 5), QTime(9, 0)); });
        m_db = std::make_unique<DatabaseService>(m_dir->filePath(u"t.db"_s));
        MarkoraApp::Options options;
        options.showSplash = false;
        options.database = m_db.get();
        // The app is given a raw pointer to m_db, so the database must outlive it; cleanup
        // destroys them in that order.
        m_app = std::make_unique<MarkoraApp>(options, nullptr);
        m_app->resize(1200, 800);
        m_app->show();
        m_project = Project {.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .name = u"Bracket"_s,
            .partNumber = u"BR-100"_s,
            .revision = u"C"_s,
            .customer = u"Acme Aero"_s,
            .createdAt = Clock::now(),
            .updatedAt = Clock::now()};
        // The project goes through the projects provider, so it is stored in the temporary
        // database before any screen opens it.
        m_app->providers()->projectsProvider().addProject(m_project);
    }

    void cleanup()
    {
        // The app goes first because it still holds the raw pointer to m_db; resetting the
        // database first would leave that pointer dangling.
        m_app.reset();
        m_db.reset();
        Clock::setSource({});
    }

    void sheetStoresTheFactsWithTheProject()
    {
        auto *screen = new ProjectDetailScreen(m_app->context(), m_project);
        // With no transition, the detail screen is current right away and the button can be
        // clicked at once.
        m_app->navigator()->replace(screen, Transition::none);
        auto *button = screen->findChild<IconButton *>(u"firstArticleButton"_s);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        FirstArticleSheet *sheet = screen->firstArticleSheet();
        QVERIFY(sheet);
        // The sheet may become visible only after pending events run, so this polls instead of
        // checking once.
        QTRY_VERIFY(sheet->isVisible());

        // Focus is set before typing, and the key clicks are added to whatever text the field
        // already holds.
        const auto type = [sheet](const QString &name, const QString &text) {
            auto *edit = sheet->findChild<QLineEdit *>(name);
            QVERIFY2(edit, qPrintable(name));
            edit->setFocus();
            QTest::keyClicks(edit, text);
        };
        type(u"serialNumberField"_s, u"SN-0042"_s);
        type(u"reportNumberField"_s, u"FAI-2027-014"_s);
        type(u"purchaseOrderField"_s, u"PO-5531"_s);
        // The reason only takes text once the inspection is partial.
        QVERIFY(!sheet->findChild<QLineEdit *>(u"partialReasonField"_s)->isEnabled());
        // Choosing the second scope enables the reason field, and it is stored as Scope::partial
        // in the expected facts.
        QTest::mouseClick(sheet->findChild<QRadioButton *>(u"faiScopeSecond"_s), Qt::LeftButton);
        type(u"partialReasonField"_s, u"Hole A moved"_s);

        auto *addMaterial = sheet->findChild<QPushButton *>(u"addMaterialButton"_s);
        QTest::mouseClick(addMaterial, Qt::LeftButton);
        QTest::mouseClick(addMaterial, Qt::LeftButton);
        QTest::mouseClick(addMaterial, Qt::LeftButton);
        QCOMPARE(sheet->materialRowCount(), 3);
        // Field names are material, then row, underscore, column; column 5 of row 0 is the
        // certificate in the expected material.
        type(u"material0_0"_s, u"Al 7075-T6"_s);
        type(u"material0_5"_s, u"CoC-77"_s);
        type(u"material1_0"_s, u"Removed again"_s);
        // Removing row 1 leaves two rows: the filled first row and the blank third one. Saving
        // drops the blank row, so one material is expected.
        QTest::mouseClick(sheet->findChild<QToolButton *>(u"remove_material1"_s), Qt::LeftButton);
        // The third row stays blank and is dropped.
        QTest::mouseClick(sheet->findChild<QPushButton *>(u"addTestButton"_s), Qt::LeftButton);
        type(u"test0_0"_s, u"FT-3"_s);

        QTest::mouseClick(
            sheet->findChild<QPushButton *>(u"saveFirstArticleButton"_s), Qt::LeftButton);
        // The screen clears its sheet pointer once the sheet closes after saving.
        QTRY_VERIFY(!screen->firstArticleSheet());

        const FirstArticle expected {.serialNumber = u"SN-0042"_s,
            .reportNumber = u"FAI-2027-014"_s,
            .purchaseOrder = u"PO-5531"_s,
            .scope = FirstArticle::Scope::partial,
            .partialReason = u"Hole A moved"_s,
            .materials
            = {FirstArticleMaterial {.name = u"Al 7075-T6"_s, .certificate = u"CoC-77"_s}},
            .tests = {FirstArticleTest {.procedure = u"FT-3"_s}}};
        const QList<Project> stored = m_db->getAllProjects();
        QCOMPARE(stored.size(), 1);
        // The whole struct is compared, so every field not set in expected must still hold its
        // default after saving.
        QCOMPARE(stored.at(0).firstArticle, expected);
        // The exports of the viewer read the selected project.
        QCOMPARE(m_app->providers()->selectedProjectProvider().state()->firstArticle, expected);

        // Opened again, the sheet shows what was saved; cancelling keeps it.
        QTest::mouseClick(button, Qt::LeftButton);
        sheet = screen->firstArticleSheet();
        QTRY_VERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->findChild<QLineEdit *>(u"serialNumberField"_s)->text(), u"SN-0042"_s);
        QCOMPARE(sheet->materialRowCount(), 1);
        QCOMPARE(sheet->facts(), expected);
        // The changed serial number is thrown away by reject, and the stored facts stay as they
        // were saved.
        sheet->findChild<QLineEdit *>(u"serialNumberField"_s)->setText(u"other"_s);
        sheet->reject();
        QTRY_VERIFY(!screen->firstArticleSheet());
        QCOMPARE(m_db->getAllProjects().at(0).firstArticle, expected);
    }

    // In the "saved" row the typed organization is kept. In the "skipped" row the dialog is
    // rejected and the organization stays a null string.
    void reportNamesAreAskedOnce_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("organization");
        QTest::newRow("saved") << true << u"Norda Machining"_s;
        QTest::newRow("skipped") << false << QString();
    }
    void reportNamesAreAskedOnce()
    {
        QFETCH(bool, save);
        QFETCH(QString, organization);
        // Both names and the asked flag are cleared, so each data row starts as if the names had
        // never been asked.
        ReportSettings::setOrganization({});
        ReportSettings::setInspector({});
        Preferences::instance().remove(QString::fromLatin1(ReportSettings::namesAskedKey));
        QVERIFY(ReportSettings::shouldAskForNames());

        int shown = 0;
        // This runs from the event loop while askOnce blocks in its modal dialog. It acts only
        // when a ReportNamesDialog is the active modal widget, and counts each time it does.
        const auto answer = [&] {
            auto *dialog = qobject_cast<ReportNamesDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            auto *org = dialog->findChild<QLineEdit *>(u"organizationField"_s);
            QCOMPARE(org->text(), QString()); // nothing made up
            QTest::keyClicks(org, u"Norda Machining"_s);
            if (save)
                QTest::mouseClick(
                    dialog->findChild<QPushButton *>(u"saveNamesButton"_s), Qt::LeftButton);
            else
                dialog->reject();
        };
        // Queued before the blocking call, the zero timer fires inside the dialog's own event
        // loop.
        QTimer::singleShot(0, this, answer);
        ReportNamesDialog::askOnce(m_app.get());
        QCOMPARE(shown, 1);
        QCOMPARE(ReportSettings::organization(), organization);
        QCOMPARE(ReportSettings::inspector(), QString());

        // Never asked again, whatever the answer was.
        QVERIFY(!ReportSettings::shouldAskForNames());
        QTimer::singleShot(0, this, answer);
        ReportNamesDialog::askOnce(m_app.get());
        // The second askOnce shows no dialog, so the queued answer runs here, finds no modal
        // widget and leaves shown at 1.
        QTest::qWait(0);
        QCOMPARE(shown, 1);
        // Clears the saved organization so it does not carry over into the next data row.
        ReportSettings::setOrganization({});
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
    Project m_project;
};

QTEST_MAIN(TestFirstArticle)
#include "tst_first_article.moc"
