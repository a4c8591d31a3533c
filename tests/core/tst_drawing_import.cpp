/*
 * Checks how DrawingImporter copies a picked PDF, PNG or JPEG into a project's drawings folder,
 * and how it refuses files. Before each test, init gives a fresh temporary directory and pins
 * Clock to kT, so every timestamp in an expected copy name is known in advance; cleanup takes the
 * pinned source away again. Each test writes its input with picked() under "picked/" in that
 * directory and imports it into "Documents", which gives copies under "Documents/drawings/<project
 * id>/". The tests cover copy names, length limits, detected types and page counts, name clashes
 * within one millisecond, error messages, and how a project id maps to a folder.
 */
#include "common/clock.h"
#include "common/error.h"
#include "services/drawings/drawing_importer.h"
#include "tests/fixtures/pdf_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Its digits, 1741170000123, appear in every expected copy name below, and a clashing second
// import expects them one higher (…124).
constexpr qint64 kT = 1741170000123; // the pinned import time, in ms since the epoch

// Gives an empty array when the file cannot be opened, so a copy that was never made compares
// unequal to any non-empty expected content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encodes a blank image of the given size and pixel format into memory, in the format named by the
// string passed to QImage::save ("PNG", "JPG"). The result is 40 × 30 RGB32 unless the caller says
// otherwise.
QByteArray imageBytes(
    const char *format, QSize size = {40, 30}, QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(size, pixels);
    // A new QImage's pixels are uninitialised, so filling them keeps the encoded bytes the same on
    // every run.
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestDrawingImport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copyName_data();
    void copyName();
    void longNamesFitTheFileSystem_data();
    void longNamesFitTheFileSystem();
    void importsAPdfWithItsPages();
    void typesAndPageCounts_data();
    void typesAndPageCounts();
    void sameMillisecondNeverOverwrites();
    void refusedFilesCopyNothing_data();
    void refusedFilesCopyNothing();
    void projectFolderStaysInsideDrawings();

private:
    // Writes bytes to picked/<subfolder>/<name> in the temporary directory and returns that path.
    // The subfolder lets two picked files share one name.
    QString picked(const QString &name, const QByteArray &bytes, const QString &subfolder = {});

    // Replaced in every init(), which runs before each test function and each data row, so no run
    // sees files left by another. Dropping the old object removes its directory.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDrawingImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Every import in the test then reads kT as the current time.
    Clock::setSource([] { return QDateTime::fromMSecsSinceEpoch(kT); });
}

void TestDrawingImport::cleanup()
{
    // Hands Clock an empty source in place of the pinned one, so later tests do not inherit kT.
    Clock::setSource({});
}

QString TestDrawingImport::picked(
    const QString &name, const QByteArray &bytes, const QString &subfolder)
{
    const QString folder = m_dir->filePath(u"picked/"_s + subfolder);
    // mkpath also makes "picked" itself and any subfolder.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    fixtures::writeFile(path, bytes);
    return path;
}

void TestDrawingImport::copyName_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("copy");

    // A copy name is the whole picked name, extension included, then "_", the import time in
    // milliseconds, and the extension again in lower case: "Plan.JPEG" becomes
    // "Plan.JPEG_1741170000123.jpeg".
    QTest::newRow("keeps its own extension")
        << u"bracket.pdf"_s << u"bracket.pdf_1741170000123.pdf"_s;
    QTest::newRow("extension in lower case") << u"Plan.JPEG"_s << u"Plan.JPEG_1741170000123.jpeg"_s;
    // Each of < > : | ? " * becomes one underscore, so the name keeps its length:
    // "rev<2>:a|b?\"c\"*" gives "rev_2__a_b__c__".
    QTest::newRow("refused characters")
        << u"rev<2>:a|b?\"c\"*.pdf"_s << u"rev_2__a_b__c__.pdf_1741170000123.pdf"_s;
    // The dots stay but each backslash becomes "_", so the copy is one plain name and cannot name
    // a parent folder on Windows.
    QTest::newRow("a backslash is a separator elsewhere")
        << u"..\\..\\evil.png"_s << u".._.._evil.png_1741170000123.png"_s;
    QTest::newRow("control characters")
        << u"tab\there.png"_s << u"tab_here.png_1741170000123.png"_s;
    // A stem that is a reserved device name gets a leading underscore, whatever its case.
    // "console" keeps its name because only the whole stem is matched.
    QTest::newRow("reserved device name") << u"CON.pdf"_s << u"_CON.pdf_1741170000123.pdf"_s;
    QTest::newRow("reserved, any case") << u"lpt1.png"_s << u"_lpt1.png_1741170000123.png"_s;
    QTest::newRow("not reserved") << u"console.pdf"_s << u"console.pdf_1741170000123.pdf"_s;
    QTest::newRow("unicode kept") << u"Zeichnung Größe ø12.pdf"_s
                                  << u"Zeichnung Größe ø12.pdf_1741170000123.pdf"_s;
}

void TestDrawingImport::copyName()
{
    QFETCH(QString, picked);
    QFETCH(QString, copy);
    // copyFileName is static and takes the time as an argument, so this test does not depend on
    // the pinned clock.
    QCOMPARE(DrawingImporter::copyFileName(picked, kT), copy);
}

void TestDrawingImport::longNamesFitTheFileSystem_data()
{
    QTest::addColumn<QString>("picked");
    // Every row is far past 255 bytes in UTF-8: 304 bytes of ASCII, 200 × 2 + 4 and 100 × 4 + 4.
    QTest::newRow("ascii") << QString(300, u'a') + u".pdf"_s;
    QTest::newRow("two bytes each") << QString(200, QChar(0x00E9)) + u".pdf"_s;
    // 😀 is a surrogate pair: four bytes in UTF-8, two units in UTF-16.
    QTest::newRow("surrogate pairs") << QString::fromUtf8("😀").repeated(100) + u".pdf"_s;
}

void TestDrawingImport::longNamesFitTheFileSystem()
{
    QFETCH(QString, picked);
    const QString copy = DrawingImporter::copyFileName(picked, kT);
    // The limit holds both in UTF-16 units and in UTF-8 bytes, since the two counts differ for the
    // second and third rows.
    QVERIFY(copy.size() <= 255);
    QVERIFY(copy.toUtf8().size() <= 255);
    // The suffix has 18 characters: "_", 13 digits and ".pdf".
    QVERIFY(copy.endsWith(u"_1741170000123.pdf"_s));
    // What is left after removing those 18 characters must be a prefix of the picked name, so only
    // its end may be cut.
    QVERIFY(picked.startsWith(copy.left(copy.size() - 18)));
    QVERIFY(!copy.toUtf8().contains("\xEF\xBF\xBD")); // no half of a split character

    // And the file can really be made.
    const QString source = this->picked(u"long.pdf"_s, fixtures::pdfWithPages(1));
    // QFile::copy does not make missing folders, so "out" is made first. The copy succeeds only if
    // the file system accepts the long name.
    QDir().mkpath(m_dir->filePath(u"out"_s));
    QVERIFY(QFile::copy(source, m_dir->filePath(u"out/"_s + copy)));
}

void TestDrawingImport::importsAPdfWithItsPages()
{
    const QByteArray pdf = fixtures::pdfWithPages(2);
    const QString source = picked(u"bracket.pdf"_s, pdf);
    // The importer's root is "Documents"; copies go to its "drawings/<project id>" subfolder.
    const DrawingImporter importer(m_dir->filePath(u"Documents"_s));
    const Drawing drawing = importer.importFile(source, u"project-1"_s);

    const QString expected
        = m_dir->filePath(u"Documents/drawings/project-1/bracket.pdf_1741170000123.pdf"_s);
    QCOMPARE(drawing.filePath, expected);
    QCOMPARE(contentOf(expected), pdf);
    // The drawing's name is the picked name without its extension.
    QCOMPARE(drawing.name, u"bracket"_s);
    QCOMPARE(drawing.type, DrawingType::pdf);
    QCOMPARE(drawing.pageCount, 2);
    QCOMPARE(drawing.projectId, u"project-1"_s);
    QCOMPARE(drawing.importedAt, QDateTime::fromMSecsSinceEpoch(kT));
    QVERIFY(drawing.revisions.isEmpty());
    // The id has 36 characters.
    QCOMPARE(drawing.id.size(), 36);
    // A second import of the same file at the same pinned time gets another id, so ids come
    // neither from the path nor from the time alone.
    QVERIFY(drawing.id != importer.importFile(source, u"project-1"_s).id);
}

void TestDrawingImport::typesAndPageCounts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DrawingType>("type");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("drawingName");
    QTest::addColumn<QString>("copySuffix");

    // The name loses only its last extension ("part.rev.b.png" gives "part.rev.b"). Images count
    // as one page, and a ".JPEG" picked name still gives type jpg.
    QTest::newRow("12 pages") << u"sheet set.PDF"_s << fixtures::pdfWithPages(12)
                              << DrawingType::pdf << 12 << u"sheet set"_s
                              << u".PDF_1741170000123.pdf"_s;
    QTest::newRow("JPEG is jpg") << u"Plan.JPEG"_s << imageBytes("JPG") << DrawingType::jpg << 1
                                 << u"Plan"_s << u".JPEG_1741170000123.jpeg"_s;
    QTest::newRow("jpg") << u"photo.jpg"_s << imageBytes("JPG") << DrawingType::jpg << 1
                         << u"photo"_s << u".jpg_1741170000123.jpg"_s;
    QTest::newRow("png, dots in the name")
        << u"part.rev.b.png"_s << imageBytes("PNG") << DrawingType::png << 1 << u"part.rev.b"_s
        << u".png_1741170000123.png"_s;
    // The content decides whether it is an image; both formats show alike.
    QTest::newRow("png named jpg") << u"scan.jpg"_s << imageBytes("PNG") << DrawingType::jpg << 1
                                   << u"scan"_s << u".jpg_1741170000123.jpg"_s;
}

void TestDrawingImport::typesAndPageCounts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(DrawingType, type);
    QFETCH(int, pages);
    QFETCH(QString, drawingName);
    QFETCH(QString, copySuffix);
    const Drawing drawing
        = DrawingImporter(m_dir->filePath(u"Documents"_s)).importFile(picked(name, bytes), u"p"_s);
    QCOMPARE(drawing.type, type);
    QCOMPARE(drawing.pageCount, pages);
    QCOMPARE(drawing.name, drawingName);
    // On failure, QVERIFY2 prints the path that was actually made.
    QVERIFY2(drawing.filePath.endsWith(copySuffix), qPrintable(drawing.filePath));
    // The copy must hold exactly the picked bytes.
    QCOMPARE(contentOf(drawing.filePath), bytes);
}

void TestDrawingImport::sameMillisecondNeverOverwrites()
{
    // Two different files of the same name, imported in the same millisecond.
    const QString first = picked(u"part.pdf"_s, fixtures::pdfWithPages(1), u"a"_s);
    const QString second = picked(u"part.pdf"_s, fixtures::pdfWithPages(3), u"b"_s);
    const DrawingImporter importer(m_dir->filePath(u"Documents"_s));
    const Drawing a = importer.importFile(first, u"p"_s);
    const Drawing b = importer.importFile(second, u"p"_s);
    QVERIFY(a.filePath != b.filePath);
    QCOMPARE(contentOf(a.filePath), fixtures::pdfWithPages(1));
    QCOMPARE(contentOf(b.filePath), fixtures::pdfWithPages(3));
    QCOMPARE(b.pageCount, 3);
    // The first copy already holds "…123", so the test expects the second copy to carry a stamp
    // one millisecond later.
    QCOMPARE(QFileInfo(b.filePath).fileName(), u"part.pdf_1741170000124.pdf"_s);
}

void TestDrawingImport::refusedFilesCopyNothing_data()
{
    QTest::addColumn<QString>("name");
    // When "exists" is false, nothing is written and the import is given a path that does not
    // exist.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    // A fragment that must appear somewhere in the error message.
    QTest::addColumn<QString>("reason");
    QTest::newRow("other type") << u"notes.txt"_s << true << QByteArray("text")
                                << u"Unsupported file type"_s;
    QTest::newRow("no extension") << u"README"_s << true << QByteArray("text")
                                  << u"Unsupported file type"_s;
    QTest::newRow("missing") << u"gone.pdf"_s << false << QByteArray() << u"could not be found"_s;
    QTest::newRow("empty pdf") << u"empty.pdf"_s << true << QByteArray() << u"The file is empty"_s;
    QTest::newRow("truncated pdf")
        << u"cut.pdf"_s << true << fixtures::damagedPdf() << u"The PDF could not be read"_s;
    QTest::newRow("half a pdf") << u"half.pdf"_s << true
                                << fixtures::pdfWithPages(3).left(
                                       fixtures::pdfWithPages(3).size() / 2)
                                << u"The PDF could not be read"_s;
    QTest::newRow("pdf with a password")
        << u"locked.pdf"_s << true << fixtures::passwordProtectedPdf()
        << u"protected by a password"_s;
    QTest::newRow("pdf without pages")
        << u"blank.pdf"_s << true << fixtures::pdfWithPages(0) << u"has no pages"_s;
    QTest::newRow("text named png")
        << u"notes.png"_s << true << QByteArray("just some text\n") << u"not a PNG or JPEG image"_s;
    QTest::newRow("pdf named jpg")
        << u"sheet.jpg"_s << true << fixtures::pdfWithPages(1) << u"not a PNG or JPEG image"_s;
    QTest::newRow("truncated png")
        << u"cut.png"_s << true << imageBytes("PNG", {300, 200}).left(120)
        << u"could not be decoded"_s;
    // 8000 × 6000 is 48 megapixels; a one-bit image keeps the test's own memory small.
    QTest::newRow("48 megapixels")
        << u"huge.png"_s << true << imageBytes("PNG", {8000, 6000}, QImage::Format_Mono)
        << u"8000 × 6000 pixels (48.0 megapixels; at most 40)"_s;
}

void TestDrawingImport::refusedFilesCopyNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = exists ? picked(name, bytes) : m_dir->filePath(name);
    const DrawingImporter importer(m_dir->filePath(u"Documents"_s));
    QString message;
    // If importFile does not throw, message stays empty, and contains() then fails for every row
    // because each reason is non-empty.
    try {
        importer.importFile(path, u"p"_s);
    } catch (const Error &e) {
        message = e.message();
    }
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Nothing may be left in the project folder after a refusal. entryList of a folder that was
    // never made is empty too, so both outcomes pass.
    QVERIFY(QDir(importer.projectFolder(u"p"_s)).entryList(QDir::Files).isEmpty());
}

void TestDrawingImport::projectFolderStaysInsideDrawings()
{
    const DrawingImporter importer(m_dir->filePath(u"Documents"_s));
    // absolutePath resolves the path, so it can be compared with each project folder's parent.
    const QString drawings = QDir(m_dir->filePath(u"Documents/drawings"_s)).absolutePath();
    // Parent steps, a bare "..", a slash and a Windows drive path: each must still give a direct
    // child of drawings.
    for (const QString &id : {u"../../escape"_s, u".."_s, u"a/b"_s, u"C:\\x"_s}) {
        const QString folder = QDir(importer.projectFolder(id)).absolutePath();
        QCOMPARE(QFileInfo(folder).absolutePath(), drawings);
    }
    // An ordinary id is the folder name itself.
    QCOMPARE(
        QFileInfo(importer.projectFolder(u"3f2b0c1e-9a8d-4c7b-a6e5-1d2c3b4a5f60"_s)).fileName(),
        u"3f2b0c1e-9a8d-4c7b-a6e5-1d2c3b4a5f60"_s);
}

// Runs the tests under a QCoreApplication, with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDrawingImport)
#include "tst_drawing_import.moc"
