// Benchmarks of the report writers, the drawing capture and the PDF studio's preview.
// Run as: nice -n 10 bench_reports [-median 5]
//   excel, as9102, csv   1,000 balloons with full records, bytes in memory (as9102: forms
//                        1, 2 and 3 of a project with its first-article facts; target 0.3 s)
//   pdfTable             the PDF report of 1,000 balloons: A3 landscape, drawing page + table
//   ncr                  the non-conformance report with 200 failed balloons
//   capture              the 2400 x 1800 picture of a page with 1,000 balloons, PNG encoded
//   pdfProjectWide       the PDF report of a 5-sheet drawing with 1,000 balloons (every sheet
//                        pictured in vector, then the table): at most 3 s and 10 MB
//   printA3              a 3-page A3 report (two vector sheets and the table) printed to a PDF
//                        printer at its resolution: at most 5 s
//   previewStall         opens the studio on 1,000 balloons and switches page size, turn and
//                        layout; prints the longest time the interface thread went without
//                        handling events while the previews were made
#include "services/export/csv_report_writer.h"
#include "services/export/ncr_report_writer.h"
#include "services/export/pdf_report_writer.h"
#include "services/export/report_fonts.h"
#include "services/export/xlsx_report_writer.h"
#include "tests/fixtures/pdf_fixture.h"
#include "widgets/app_fonts.h"
#include "widgets/export/drawing_capture.h"
#include "widgets/export/pdf_export_dialog.h"
#include "widgets/export/pdf_printer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <time.h>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

QList<Balloon> balloons(int count, int failed)
{
    QList<Balloon> list;
    for (int i = 0; i < count; ++i) {
        Balloon b;
        b.id = u"d_%1"_s.arg(i);
        b.drawingId = u"d"_s;
        b.number = i + 1;
        b.normalizedX = 0.05 + 0.9 * ((i * 37) % 100) / 100.0;
        b.normalizedY = 0.05 + 0.9 * ((i * 61) % 100) / 100.0;
        InspectionData r {.id = b.id + u"_insp"_s, .balloonId = b.id};
        r.dimensionValue = u"Ø12.5 ±0.1"_s;
        r.nominalValue = u"Ø 12.5"_s;
        r.tolerancePlus = u"+0.100"_s;
        r.toleranceMinus = u"-0.100"_s;
        r.upperLimit = u"12.600"_s;
        r.lowerLimit = u"12.400"_s;
        r.featureDescription = u"Bore diameter of the final mounting flange, position %1"_s.arg(i);
        r.measurementMethod = u"CMM"_s;
        r.instrument = u"Bridge CMM 7.10.7"_s;
        r.criticality = Criticality(i % 4);
        r.status = i < failed ? InspectionStatus::fail : InspectionStatus::pass;
        r.supplier1 = u"12.51"_s;
        r.supplier2 = u"12.49"_s;
        r.supplier3 = u"12.50"_s;
        r.supplier4 = u"12.52"_s;
        r.supplier5 = u"12.48"_s;
        r.inspector = u"A. Inspector"_s;
        r.inspectedAt = QDateTime(QDate(2027, 3, 5), QTime(9, 30));
        r.operation = u"OP20"_s;
        r.uom = u"mm"_s;
        r.places = 3;
        r.serialNumber = u"SN-0042"_s;
        r.lotNumber = u"LOT-7"_s;
        r.calibrationDue = QDateTime(QDate(2027, 12, 1), QTime(0, 0));
        r.ncrNumber = i < failed ? u"NCR-%1"_s.arg(i) : QString();
        b.inspectionData = r;
        list << b;
    }
    return list;
}

ReportContext context()
{
    ReportContext c;
    c.project = Project {.id = u"p"_s,
        .name = u"Bracket"_s,
        .partNumber = u"BR-100"_s,
        .revision = u"C"_s,
        .customer = u"Acme Aero"_s};
    c.drawing = Drawing {.id = u"d"_s, .projectId = u"p"_s, .name = u"BR-100 sheet"_s};
    c.fingerprint = u"0123456789abcdef"_s;
    c.organization = u"Norda Machining"_s;
    c.inspector = u"Inspector"_s;
    c.date = QDate(2027, 3, 5);
    return c;
}

QImage pageImage()
{
    // An A3 sheet at 150 dpi with some line work.
    QImage image(2480, 1754, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(image.rect().adjusted(40, 40, -40, -40));
    for (int i = 0; i < 60; ++i)
        p.drawLine(100 + i * 35, 200, 300 + i * 30, 1500);
    return image;
}

QByteArray picture()
{
    DrawingCapture::Inputs inputs;
    inputs.page = pageImage();
    inputs.balloons = balloons(200, 0);
    return DrawingCapture::encodePng(DrawingCapture::render(inputs));
}

// A real 5-sheet drawing when the shared drawings are there, else five vector test sheets.
QString fiveSheetDrawing(const QTemporaryDir &dir)
{
    const QString shared
        = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings/nist/nist_ftc_10_asme1_rb.pdf");
    if (QFile::exists(shared))
        return shared;
    const QString path = dir.filePath(u"five.pdf"_s);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(fixtures::pdfWithPages(5));
    return path;
}

// The balloons spread over the sheets, as many on each.
QList<Balloon> onSheets(int count, int sheets)
{
    QList<Balloon> list = balloons(count, count / 20);
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].pageIndex = int(i % sheets);
    return list;
}

ReportContext sheetContext(const QString &path, int pages)
{
    ReportContext c = context();
    c.drawing.filePath = path;
    c.drawing.type = DrawingType::pdf;
    c.drawing.pageCount = pages;
    return c;
}

} // namespace

class BenchReports final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerEmbedded();
        ReportFonts::ensureRegistered();
    }

    void excel()
    {
        const QList<Balloon> list = balloons(1000, 50);
        QBENCHMARK
        {
            XlsxReportWriter::generateExcelReport(list, context());
        }
    }
    void as9102()
    {
        ReportContext c = context();
        c.project.firstArticle = FirstArticle {.serialNumber = u"SN-0042"_s,
            .reportNumber = u"FAI-2027-014"_s,
            .materials = QList<FirstArticleMaterial>(
                12, FirstArticleMaterial {.name = u"Al 7075-T6"_s, .specification = u"AMS 4045"_s}),
            .tests = {FirstArticleTest {.procedure = u"FT-3"_s}}};
        const QList<Balloon> list = balloons(1000, 50);
        QBENCHMARK
        {
            XlsxReportWriter::generateAs9102Report(list, c);
        }
    }
    void csv()
    {
        const QList<Balloon> list = balloons(1000, 50);
        QBENCHMARK
        {
            const QByteArray bytes = CsvReportWriter::generate(list).toUtf8();
            Q_UNUSED(bytes)
        }
    }
    void pdfTable()
    {
        const QList<Balloon> list = balloons(1000, 50);
        PdfReportWriter::Options options;
        options.picture = picture();
        QBENCHMARK
        {
            PdfReportWriter::generate(list, context(), options);
        }
    }
    void ncr()
    {
        const QList<Balloon> list = balloons(1000, 200);
        QBENCHMARK
        {
            NcrReportWriter::generate(list, context());
        }
    }
    void capture()
    {
        DrawingCapture::Inputs inputs;
        inputs.page = pageImage();
        inputs.balloons = balloons(1000, 0);
        QBENCHMARK
        {
            DrawingCapture::encodePng(DrawingCapture::render(inputs));
        }
    }

    void pdfProjectWide()
    {
        QTemporaryDir dir;
        const ReportContext c = sheetContext(fiveSheetDrawing(dir), 5);
        const QList<Balloon> list = onSheets(1000, 5);
        PdfReportWriter::Options options;
        QByteArray pdf;
        QElapsedTimer once;
        once.start();
        pdf = PdfReportWriter::generate(list, c, options);
        const qint64 ms = once.elapsed();
        QBENCHMARK
        {
            pdf = PdfReportWriter::generate(list, c, options);
        }
        qInfo("pdfProjectWide: %lld ms, %.2f MB", ms, double(pdf.size()) / 1e6);
        // MARKORA_BENCH_PDF=<file> keeps the report for a look.
        if (const QString out = qEnvironmentVariable("MARKORA_BENCH_PDF"); !out.isEmpty()) {
            QFile file(out);
            if (file.open(QIODevice::WriteOnly))
                file.write(pdf);
        }
        QVERIFY2(ms <= 3000, "the project-wide PDF took longer than 3 s");
        QVERIFY2(pdf.size() <= 10 * 1000 * 1000, "the project-wide PDF is larger than 10 MB");
    }

    void printA3()
    {
        QTemporaryDir dir;
        const ReportContext c = sheetContext(fiveSheetDrawing(dir), 5);
        const QList<Balloon> list = onSheets(30, 2);
        PdfReportWriter::Options options;
        options.format = ReportPageFormat::of(ExportPageSize::a3);
        const QByteArray report = PdfReportWriter::generate(list, c, options);
        int pages = 0;
        const auto print = [&] {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(u"printed.pdf"_s));
            PdfPrinter::matchPaper(printer, report);
            return PdfPrinter::printPages(printer, report, [&pages](int, int total) {
                pages = total;
                return true;
            });
        };
        QElapsedTimer once;
        once.start();
        QVERIFY(print());
        const qint64 ms = once.elapsed();
        QCOMPARE(pages, 3);
        QBENCHMARK
        {
            print();
        }
        qInfo("printA3: %lld ms for 3 A3 pages, %.2f MB printed", ms,
            double(QFileInfo(dir.filePath(u"printed.pdf"_s)).size()) / 1e6);
        QVERIFY2(ms <= 5000, "printing 3 A3 pages took longer than 5 s");
    }

    void previewStall()
    {
        PdfExportDialog dialog(
            {context().project, context().drawing, balloons(1000, 50), picture()});
        dialog.resize(1200, 780);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A heartbeat every 2 ms. Between two beats the interface thread either waited or
        // worked; its own CPU time between beats is how long one piece of its work held it,
        // whatever else the machine was running. The wall-clock gap is printed too.
        const auto threadCpuNs = [] {
            timespec t {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 lastCpu = 0;
        qint64 longest = 0;
        qint64 longestCpu = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(2);
        connect(&beat, &QTimer::timeout, this, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            longest = std::max(longest, now - last);
            longestCpu = std::max(longestCpu, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        });
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isGenerating(), 60000);
        QElapsedTimer total;
        total.start();
        clock.start();
        lastCpu = threadCpuNs();
        beat.start();
        dialog.setPageSize(ExportPageSize::a4);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isGenerating(), 60000);
        dialog.setOrientation(ExportOrientation::portrait);
        QTest::qWait(30);
        dialog.setPageSize(ExportPageSize::a3); // supersedes the portrait A4 preview
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isGenerating(), 60000);
        dialog.setLayoutMode(ExportLayoutMode::tableOnly);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isGenerating(), 60000);
        beat.stop();
        qInfo("previewStall: %d preview pages; longest interface-thread work between two beats "
              "%.1f ms of CPU (%.1f ms wall) over %lld ms",
            dialog.previewPageCount(), double(longestCpu) / 1e6, double(longest) / 1e6,
            total.elapsed());
    }
};

QTEST_MAIN(BenchReports)
#include "bench_reports.moc"
