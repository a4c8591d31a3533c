// Saving a report where the inspector chose: the suggested name, the atomic write that never
// follows a symbolic link, the causes of a failed write named as such, and the numbers a
// report over several drawings prints.

#include "services/export/csv_report_writer.h"
#include "services/export/report_coverage.h"
#include "services/export/report_file_name.h"
#include "services/export/report_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// unequal to any expected content instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On Windows this is always false, so the permission-based branch and the skip of the mount-based
// tests are taken there.
bool isRoot()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// A small tmpfs of its own lets a test fill a disk or make one read-only for real; only root
// may mount one, elsewhere the test is skipped and the injected writers of the interface
// tests cover the same messages.
class TinyDisk
{
public:
    // Mounts a fresh tmpfs over the temporary directory with the given options, e.g.
    // "size=64k,ro". It tries only as root with a valid directory, and m_mounted turns true only
    // when the mount command exits with status 0, so callers must check mounted() before trusting
    // path().
    explicit TinyDisk(const QString &options)
    {
        if (!isRoot() || !m_dir.isValid())
            return;
        m_mounted = QProcess::execute(u"mount"_s,
                        {u"-t"_s, u"tmpfs"_s, u"-o"_s, options, u"tmpfs"_s, m_dir.path()})
            == 0;
    }
    // Unmounts only what this object mounted; the member directory is destroyed after this body
    // runs, so it is unmounted before it is removed.
    ~TinyDisk()
    {
        if (m_mounted)
            QProcess::execute(u"umount"_s, {m_dir.path()});
    }
    // A copy would unmount the same path a second time when it is destroyed.
    Q_DISABLE_COPY_MOVE(TinyDisk)
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    // The mount point, and also the path returned when no mount was made.
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Hidden and system entries are listed too, so a dot-named temporary file left by the writer would
// show up; folders are not listed.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Only the id and the number are set; every other field keeps the Balloon default.
Balloon balloon(const QString &id, int number)
{
    Balloon b;
    b.id = id;
    b.number = number;
    return b;
}

} // namespace

class TestReportSave final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The report kind travels as int and is turned back into ReportKind in fileName; every row
    // expects the same fixed date, which fileName passes in.
    void fileName_data()
    {
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        const auto kind = [](ReportKind k) { return int(k); };
        QTest::newRow("as9102") << u"PN-1042"_s << u"B"_s << kind(ReportKind::as9102) << u""_s
                                << u"PN-1042_revB_AS9102_2026-12-14.xlsx"_s;
        QTest::newRow("excel") << u"PN-1042"_s << u"B"_s << kind(ReportKind::excel) << u""_s
                               << u"PN-1042_revB_Inspection_2026-12-14.xlsx"_s;
        QTest::newRow("csv") << u"PN-1042"_s << u"B"_s << kind(ReportKind::csv) << u""_s
                             << u"PN-1042_revB_Characteristics_2026-12-14.csv"_s;
        QTest::newRow("pdf") << u"PN-1042"_s << u"B"_s << kind(ReportKind::pdf) << u""_s
                             << u"PN-1042_revB_Report_2026-12-14.pdf"_s;
        QTest::newRow("ncr") << u"PN-1042"_s << u"B"_s << kind(ReportKind::ncr) << u""_s
                             << u"PN-1042_revB_NCR_2026-12-14.pdf"_s;
        // Characters no file system takes, white space and trailing dots.
        QTest::newRow("forbidden") << u" 12/34:A*B?\"<x>|. "_s << u"C 2"_s << kind(ReportKind::pdf)
                                   << u""_s << u"12_34_A_B_x_revC_2_Report_2026-12-14.pdf"_s;
        // With an empty revision the whole "_rev" part is left out, not printed empty.
        QTest::newRow("no revision") << u"PN-7"_s << u""_s << kind(ReportKind::csv) << u""_s
                                     << u"PN-7_Characteristics_2026-12-14.csv"_s;
        // The placeholder project has no part number: the project's name stands in.
        QTest::newRow("placeholder")
            << u"N/A"_s << u"A"_s << kind(ReportKind::ncr) << u"Bracket Rev/2 (final)"_s
            << u"Bracket_Rev_2_(final)_revA_NCR_2026-12-14.pdf"_s;
        // With no part number and no fallback, the name starts with the kind's word.
        QTest::newRow("nothing") << u""_s << u""_s << kind(ReportKind::pdf) << u""_s
                                 << u"Report_2026-12-14.pdf"_s;
        // Letters of any script are kept as they are.
        QTest::newRow("any script") << u"零件-5"_s << u"Б"_s << kind(ReportKind::pdf) << u""_s
                                    << u"零件-5_revБ_Report_2026-12-14.pdf"_s;
        // "con" is kept unchanged, and the name that results does not consist of "con" alone.
        QTest::newRow("device name") << u"con"_s << u""_s << kind(ReportKind::pdf) << u""_s
                                     << u"con_Report_2026-12-14.pdf"_s;
    }

    // The date is fixed so the expected names do not depend on the day the test runs.
    void fileName()
    {
        QFETCH(QString, partNumber);
        QFETCH(QString, revision);
        QFETCH(int, kind);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QCOMPARE(
            reportFileName(partNumber, revision, ReportKind(kind), QDate(2026, 12, 14), fallback),
            expected);
    }

    // Leading dots are removed so the name is not hidden. Each control character becomes one
    // underscore, so "a\tb\nc" gives "a_b_c".
    void fileNameSafety_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hidden dot") << u"..hidden"_s << u"hidden"_s;
        QTest::newRow("control") << u"a\tb\nc"_s << u"a_b_c"_s;
    }

    void fileNameSafety()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(fileNameSafe(text), expected);
    }

    // The second write must fully replace the first. The folder listing then shows that no
    // temporary file remains after either write.
    void replacesAtomically()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"r.xlsx"_s);
        ReportFileWriter::write(path, "first");
        ReportFileWriter::write(path, "second");
        QCOMPARE(readAll(path), QByteArray("second"));
        // No temporary file stays behind.
        QCOMPARE(leftovers(dir.path()), QStringList {u"r.xlsx"_s});
    }

    // report.pdf is made a symbolic link to a real file. Writing to that path must put a regular
    // file where the link was and leave the link's target as it was.
    void symbolicLinkIsReplacedNotFollowed()
    {
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(u"precious.txt"_s);
        ReportFileWriter::write(elsewhere, "keep me");
        const QString path = dir.filePath(u"report.pdf"_s);
        QVERIFY(QFile::link(elsewhere, path));
        ReportFileWriter::write(path, "%PDF-report");
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readAll(path), QByteArray("%PDF-report"));
        QCOMPARE(readAll(elsewhere), QByteArray("keep me"));
        // A dangling link is replaced as well, and nothing appears where it pointed.
        const QString dangling = dir.filePath(u"dangling.csv"_s);
        // The link points into a folder that does not exist; the check that follows shows the
        // writer did not create that folder by following the link.
        QVERIFY(QFile::link(dir.filePath(u"nowhere/x.csv"_s), dangling));
        ReportFileWriter::write(dangling, "a,b");
        QCOMPARE(readAll(dangling), QByteArray("a,b"));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"nowhere"_s)));
    }

    // ENOSPC and EFBIG both count as a full disk. EACCES depends on folderWritable: it gives
    // readOnlyFolder when the folder is not writable and permissionDenied when it is.
    void classify_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<int>("expected");
        QTest::newRow("disk full") << ENOSPC << true << true << int(SaveFailure::diskFull);
        QTest::newRow("too large") << EFBIG << true << true << int(SaveFailure::diskFull);
        QTest::newRow("read-only fs") << EROFS << true << true << int(SaveFailure::readOnlyFolder);
        QTest::newRow("locked folder")
            << EACCES << true << false << int(SaveFailure::readOnlyFolder);
        QTest::newRow("locked file")
            << EACCES << true << true << int(SaveFailure::permissionDenied);
        QTest::newRow("not permitted")
            << EPERM << true << true << int(SaveFailure::permissionDenied);
        QTest::newRow("missing") << ENOENT << false << false << int(SaveFailure::missingFolder);
        QTest::newRow("other") << EIO << true << true << int(SaveFailure::other);
    }

    void classify()
    {
        QFETCH(int, error);
        QFETCH(bool, folderExists);
        QFETCH(bool, folderWritable);
        QFETCH(int, expected);
        // The codes are built in the generic category, so they are compared as POSIX errno values.
        QCOMPARE(int(ReportFileWriter::classify(std::error_code(error, std::generic_category()),
                     folderExists, folderWritable)),
            expected);
    }

    // The parent folder "gone" does not exist. The write must throw missingFolder with a message
    // saying so, and it must not create the folder.
    void missingFolderIsNamed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"gone/r.pdf"_s);
        try {
            ReportFileWriter::write(path, "x");
            QFAIL("a missing folder was written into");
        } catch (const SaveError &e) {
            QCOMPARE(e.failure(), SaveFailure::missingFolder);
            QVERIFY2(e.message().contains(u"does not exist"_s), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(u"gone"_s)));
    }

    // Without root, the folder is made readable and enterable but not writable by its owner. As
    // root, a read-only tmpfs is mounted instead, and the test is skipped if no such tmpfs can be
    // mounted.
    void readOnlyFolderIsNamed()
    {
        // Root writes through permissions: a read-only mount stands in for a locked folder.
        std::unique_ptr<TinyDisk> disk;
        QTemporaryDir dir;
        QString folder = dir.filePath(u"locked"_s);
        if (isRoot()) {
            disk = std::make_unique<TinyDisk>(u"size=64k,ro"_s);
            if (!disk->mounted())
                QSKIP("no read-only file system can be made here");
            folder = disk->path();
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        try {
            ReportFileWriter::write(folder + u"/r.pdf"_s, "x");
            QFAIL("a read-only folder was written into");
        } catch (const SaveError &e) {
            QCOMPARE(e.failure(), SaveFailure::readOnlyFolder);
            QVERIFY2(e.message().contains(u"read-only"_s), qPrintable(e.message()));
        }
        // After the refusal, neither a temporary file nor the report may be in the folder.
        QVERIFY(leftovers(folder).isEmpty());
        // Gives the owner write access again so QTemporaryDir can remove the folder.
        if (!isRoot())
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A 64k tmpfs takes the short first report but not 256 KiB, four times its size. The failed
    // write must report diskFull, keep the older contents and leave no temporary file beside them.
    void fullDiskIsNamedAndKeepsTheOlderFile()
    {
        TinyDisk disk(u"size=64k"_s);
        if (!disk.mounted())
            QSKIP("no small file system can be mounted here (needs root)");
        const QString path = disk.path() + u"/r.xlsx"_s;
        ReportFileWriter::write(path, "older report");
        try {
            ReportFileWriter::write(path, QByteArray(256 * 1024, 'x'));
            QFAIL("a full disk took the file");
        } catch (const SaveError &e) {
            QCOMPARE(e.failure(), SaveFailure::diskFull);
            QVERIFY2(e.message().startsWith(u"The disk is full"_s), qPrintable(e.message()));
        }
        QCOMPARE(readAll(path), QByteArray("older report"));
        QCOMPARE(leftovers(disk.path()), QStringList {u"r.xlsx"_s});
    }

    // Each inner list holds one sheet's balloon numbers. In {{1,2,3},{1,4},{5,3}}, 1 is on sheets
    // 1 and 2 and 3 is on sheets 1 and 3, so those four balloons are labelled "sheet-number", e.g.
    // "2-1" and "3-3". Numbers 2, 4 and 5 are on one sheet each and get no label.
    void projectNumbers_data()
    {
        QTest::addColumn<QList<QList<int>>>("sheets");
        QTest::addColumn<QStringList>("expected");
        // Sheet order and balloon order are kept; "-" marks a number printed as it is.
        QTest::newRow("repeats prefixed") << QList<QList<int>> {{1, 2, 3}, {1, 4},
            {5, 3}} << QStringList {u"1-1"_s, u"-"_s, u"1-3"_s, u"2-1"_s, u"-"_s, u"-"_s, u"3-3"_s};
        QTest::newRow("all unique")
            << QList<QList<int>> {{1, 2}, {3, 4}} << QStringList {u"-"_s, u"-"_s, u"-"_s, u"-"_s};
        // A number twice on one sheet is not ambiguous between sheets.
        QTest::newRow("repeat within a sheet")
            << QList<QList<int>> {{7, 7}, {8}} << QStringList {u"-"_s, u"-"_s, u"-"_s};
        // With a single sheet no number is ever prefixed.
        QTest::newRow("one sheet") << QList<QList<int>> {{1, 2}} << QStringList {u"-"_s, u"-"_s};
    }

    void projectNumbers()
    {
        QFETCH(QList<QList<int>>, sheets);
        QFETCH(QStringList, expected);
        QList<ReportSheet> input;
        QStringList ids;
        for (qsizetype s = 0; s < sheets.size(); ++s) {
            ReportSheet sheet;
            sheet.drawing.id = u"d%1"_s.arg(s + 1);
            for (qsizetype i = 0; i < sheets.at(s).size(); ++i) {
                ids << u"d%1_b%2"_s.arg(s + 1).arg(i);
                sheet.balloons << balloon(ids.last(), sheets.at(s).at(i));
            }
            input << sheet;
        }
        QList<Balloon> balloons;
        // Besides returning the coverage, this fills balloons with every sheet's balloons in one
        // list.
        const ReportCoverage coverage = projectCoverage(input, &balloons);
        QCOMPARE(coverage.drawings.size(), sheets.size());
        QCOMPARE(coverage.drawings.constLast().id, u"d%1"_s.arg(sheets.size()));
        QStringList order;
        QStringList labels;
        for (const Balloon &b : balloons) {
            order << b.id;
            // A balloon with no label entry reads as "-", matching the marker in the data rows.
            labels << coverage.numberLabels.value(b.id, u"-"_s);
        }
        QCOMPARE(order, ids);
        QCOMPARE(labels, expected);
    }

    // Balloon a has the label "2-14", so its row starts with the label instead of 14. Balloon b
    // has none, so its row starts with its number 15. The two balloon rows are the second and
    // third CRLF-separated pieces.
    void csvPrintsTheLabel()
    {
        const QString csv = CsvReportWriter::generate(
            {balloon(u"a"_s, 14), balloon(u"b"_s, 15)}, {{u"a"_s, u"2-14"_s}});
        const QStringList records = csv.split(u"\r\n"_s);
        QCOMPARE(records.size(), 3);
        QVERIFY(records.at(1).startsWith(u"2-14,"_s));
        QVERIFY(records.at(2).startsWith(u"15,"_s));
    }
};

QTEST_GUILESS_MAIN(TestReportSave)
#include "tst_report_save.moc"
