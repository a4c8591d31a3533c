/*
 * Checks PageThumbnailCache and ThumbnailChoices. A request goes to the cache with a receiver
 * object and a callback that fills an Answer; QTRY_VERIFY then waits for the event loop to deliver
 * it, after which the tests check renderCount, the memory entry under cacheKey and the file under
 * diskFile. init replaces the cache before each test, while the disk folder under the redirected
 * TMPDIR stays for the whole run. ThumbnailChoices keeps a page or an icon per drawing in
 * Preferences, and the later tests read those keys back directly, including damaged ones.
 */
#include "common/preferences.h"
#include "services/thumbnails/page_thumbnail_cache.h"
#include "services/thumbnails/thumbnail_choices.h"
#include "tests/fixtures/pdf_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Collects what one request delivers.
struct Answer
{
    // The callback sets this even when the image is null, so a failed request can be told from one
    // still pending.
    bool arrived = false;
    QImage image;
};

} // namespace

class TestPageThumbnails final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void keyIsStableAcrossRuns();
    void keyDiffersByPathAndPage();
    void twoRequestsRenderOnce();
    void diskCacheServesARestart();
    void deletedOrDamagedDiskCopyRendersAgain();
    void failuresDeliverNothing_data();
    void failuresDeliverNothing();
    void vanishedFileIsBrokenEvenWhenCached();
    void goneReceiverStillFillsTheCache();
    void choicesArePersisted();
    void damagedChoicesCountAsAbsent_data();
    void damagedChoicesCountAsAbsent();

private:
    QString pdf(const QString &name, int pages);
    Answer *request(const QString &path, int page, QSize maxSize = {});

    QTemporaryDir m_temp;
    QTemporaryDir m_files;
    // Replaced in init. Its memory entries go with it, but the disk folder shared by all tests
    // remains.
    std::unique_ptr<PageThumbnailCache> m_cache;
    // Owns every Answer until the next init. Each is a separate heap object, so the raw pointer a
    // callback captured stays valid when the vector grows.
    std::vector<std::unique_ptr<Answer>> m_answers;
    // Lives as long as the test object, so callbacks aimed at it can be delivered.
    // goneReceiverStillFillsTheCache uses a short-lived receiver instead.
    QObject m_receiver;
};

void TestPageThumbnails::initTestCase()
{
    // Test mode makes QStandardPaths return test-only locations, keeping anything stored there,
    // such as Preferences, apart from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    // The disk cache lives in the temporary folder: point it at one of our own.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    // Confirms the redirect took effect before any test relies on the folder.
    QCOMPARE(PageThumbnailCache::diskFolder(), QDir(m_temp.path()).filePath(u"balloon_thumbs"_s));
}

void TestPageThumbnails::init()
{
    // A fresh cache is what a new start of the application sees.
    m_cache = std::make_unique<PageThumbnailCache>();
    // Drops answers from the previous test; the cache holding callbacks to them was replaced on
    // the line above.
    m_answers.clear();
}

QString TestPageThumbnails::pdf(const QString &name, int pages)
{
    const QString path = m_files.filePath(name);
    fixtures::writeFile(path, fixtures::pdfWithPages(pages));
    return path;
}

Answer *TestPageThumbnails::request(const QString &path, int page, QSize maxSize)
{
    m_answers.push_back(std::make_unique<Answer>());
    Answer *answer = m_answers.back().get();
    m_cache->request(path, page, maxSize, &m_receiver, [answer](const QImage &image) {
        answer->arrived = true;
        answer->image = image;
    });
    return answer;
}

void TestPageThumbnails::keyIsStableAcrossRuns()
{
    // A fixed value: a per-process seeded hash would miss the disk cache on every start.
    const QString key = PageThumbnailCache::cacheKey(u"/data/drawings/p1/bracket.pdf_1.pdf"_s, 0);
    // Only lowercase hex digits, so the key can serve as a file name in the disk folder.
    QVERIFY(QRegularExpression(u"^[0-9a-f]+$"_s).match(key).hasMatch());
    QCOMPARE(key, u"10f808903446a4ca3d9545f28cb5ade00360714b"_s);
}

void TestPageThumbnails::keyDiffersByPathAndPage()
{
    const QString key = PageThumbnailCache::cacheKey(u"a.pdf"_s, 1);
    QCOMPARE(PageThumbnailCache::cacheKey(u"a.pdf"_s, 1), key);
    QVERIFY(PageThumbnailCache::cacheKey(u"a.pdf"_s, 2) != key);
    QVERIFY(PageThumbnailCache::cacheKey(u"b.pdf"_s, 1) != key);
}

void TestPageThumbnails::twoRequestsRenderOnce()
{
    const QString path = pdf(u"once.pdf"_s, 2);
    // Both requests are made before either answer arrives. They share one render, and the second
    // gets a version bounded to 300 × 300.
    Answer *first = request(path, 1);
    Answer *second = request(path, 1, {300, 300});
    QTRY_VERIFY(first->arrived && second->arrived);
    QCOMPARE(m_cache->renderCount(), 1);
    // 72 dpi of an A3 landscape page, and the second bounded as asked.
    QCOMPARE(first->image.size(), QSize(1191, 842));
    QVERIFY(second->image.width() <= 300 && second->image.height() <= 300);
    QVERIFY(!second->image.isNull());
    // After delivery, both the disk file and the memory entry exist under the same key.
    QVERIFY(QFile::exists(PageThumbnailCache::diskFile(PageThumbnailCache::cacheKey(path, 1))));
    QVERIFY(!m_cache->memoryBytes(PageThumbnailCache::cacheKey(path, 1)).isEmpty());

    // Later requests come from memory.
    Answer *third = request(path, 1);
    QTRY_VERIFY(third->arrived);
    QCOMPARE(third->image, first->image);
    QCOMPARE(m_cache->renderCount(), 1);
}

void TestPageThumbnails::diskCacheServesARestart()
{
    const QString path = pdf(u"restart.pdf"_s, 1);
    Answer *first = request(path, 0);
    QTRY_VERIFY(first->arrived);
    QCOMPARE(m_cache->renderCount(), 1);

    // clearMemory leaves the disk copy, so the next request is served from disk and renderCount
    // stays 1.
    m_cache->clearMemory();
    Answer *again = request(path, 0);
    QTRY_VERIFY(again->arrived);
    QCOMPARE(m_cache->renderCount(), 1);
    QCOMPARE(again->image, first->image);
}

void TestPageThumbnails::deletedOrDamagedDiskCopyRendersAgain()
{
    const QString path = pdf(u"again.pdf"_s, 1);
    const QString file = PageThumbnailCache::diskFile(PageThumbnailCache::cacheKey(path, 0));
    Answer *first = request(path, 0);
    QTRY_VERIFY(first->arrived);

    // With the file deleted and memory cleared nothing is cached, so a second render happens and
    // writes the file again.
    QVERIFY(QFile::remove(file));
    m_cache->clearMemory();
    Answer *afterDelete = request(path, 0);
    QTRY_VERIFY(afterDelete->arrived);
    QCOMPARE(m_cache->renderCount(), 2);
    QVERIFY(QFile::exists(file));

    // A copy cut short is not a thumbnail: it is rendered and written again.
    fixtures::writeFile(file, QByteArray("\x89PNG\r\n\x1a\n", 8));
    m_cache->clearMemory();
    Answer *afterDamage = request(path, 0);
    QTRY_VERIFY(afterDamage->arrived);
    QVERIFY(!afterDamage->image.isNull());
    QCOMPARE(m_cache->renderCount(), 3);
    // Over 100 bytes shows that the 8-byte damaged copy was replaced by a real image.
    QVERIFY(QFileInfo(file).size() > 100);
}

void TestPageThumbnails::failuresDeliverNothing_data()
{
    // Damaged or non-PDF files, and page numbers outside 0 to 1 of a two-page file.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("page");
    QTest::newRow("damaged pdf") << fixtures::damagedPdf() << 0;
    QTest::newRow("not a pdf") << QByteArray("just text") << 0;
    QTest::newRow("page past the end") << fixtures::pdfWithPages(2) << 2;
    QTest::newRow("negative page") << fixtures::pdfWithPages(2) << -1;
}

void TestPageThumbnails::failuresDeliverNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, page);
    // The data tag names the file, so each row writes its own file and no row reads another's.
    const QString path = m_files.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    fixtures::writeFile(path, bytes);
    Answer *answer = request(path, page);
    // A failure still calls back, with a null image. Nothing counts as a render and nothing is
    // stored in memory.
    QTRY_VERIFY(answer->arrived);
    QVERIFY(answer->image.isNull());
    QCOMPARE(m_cache->renderCount(), 0);
    QVERIFY(m_cache->memoryBytes(PageThumbnailCache::cacheKey(path, page)).isEmpty());
}

void TestPageThumbnails::vanishedFileIsBrokenEvenWhenCached()
{
    const QString path = pdf(u"vanishing.pdf"_s, 1);
    Answer *first = request(path, 0);
    QTRY_VERIFY(first->arrived);
    // Once its source is gone, the cached thumbnail is no longer handed out, neither from memory
    // nor, after clearMemory, from the disk copy.
    QVERIFY(QFile::remove(path));
    Answer *fromMemory = request(path, 0);
    QTRY_VERIFY(fromMemory->arrived);
    QVERIFY(fromMemory->image.isNull());
    m_cache->clearMemory();
    Answer *fromDisk = request(path, 0);
    QTRY_VERIFY(fromDisk->arrived);
    QVERIFY(fromDisk->image.isNull());
}

void TestPageThumbnails::goneReceiverStillFillsTheCache()
{
    const QString path = pdf(u"gone.pdf"_s, 1);
    bool delivered = false;
    {
        QObject receiver;
        // The receiver is destroyed right after the request, before the event loop runs. The
        // callback must not run, yet the result is still stored in memory and on disk.
        m_cache->request(path, 0, {}, &receiver, [&](const QImage &) { delivered = true; });
    }
    const QString key = PageThumbnailCache::cacheKey(path, 0);
    QTRY_VERIFY(!m_cache->memoryBytes(key).isEmpty());
    QVERIFY(QFile::exists(PageThumbnailCache::diskFile(key)));
    QVERIFY(!delivered);
}

void TestPageThumbnails::choicesArePersisted()
{
    Preferences &preferences = Preferences::instance();
    {
        ThumbnailChoices choices(preferences, u"p1"_s);
        // One icon, 14, is set for both drawings in a single call.
        choices.setIcon({u"d1"_s, u"d2"_s}, 14);
        QCOMPARE(choices.icon(u"d1"_s), std::optional(14));
        // A page for one of them brings its page back and leaves the other's icon.
        choices.setPage(u"d1"_s, 2);
        QCOMPARE(choices.icon(u"d1"_s), std::nullopt);
        QCOMPARE(choices.page(u"d1"_s), 2);
        QCOMPARE(choices.icon(u"d2"_s), std::optional(14));
    }
    // Keys join the project and drawing ids, as in thumb_page_p1_d1. Choosing a page for d1
    // removed its icon key, and d2's icon is untouched.
    QCOMPARE(preferences.value(u"thumb_page_p1_d1"_s).toInt(), 2);
    QVERIFY(!preferences.contains(u"thumb_icon_p1_d1"_s));
    QCOMPARE(preferences.value(u"thumb_icon_p1_d2"_s).toInt(), 14);

    preferences.reset(); // read back from the file, as the next start does
    ThumbnailChoices reopened(preferences, u"p1"_s);
    reopened.load({u"d1"_s, u"d2"_s, u"d3"_s});
    QCOMPARE(reopened.page(u"d1"_s), 2);
    QCOMPARE(reopened.icon(u"d1"_s), std::nullopt);
    QCOMPARE(reopened.icon(u"d2"_s), std::optional(14));
    // A drawing with nothing stored reads as page 0.
    QCOMPARE(reopened.page(u"d3"_s), 0);
    // "None" takes the icon away, also from the store.
    reopened.setIcon({u"d2"_s}, std::nullopt);
    QVERIFY(!preferences.contains(u"thumb_icon_p1_d2"_s));
    // Another project's choices are its own.
    ThumbnailChoices other(preferences, u"p2"_s);
    other.load({u"d1"_s});
    QCOMPARE(other.page(u"d1"_s), 0);
}

void TestPageThumbnails::damagedChoicesCountAsAbsent_data()
{
    // Values that are not integers or are out of range read as page 0 and no icon: page -4 and
    // icons 16 and -1 are rejected, while page 3 and icon 15 are kept.
    QTest::addColumn<QVariant>("page");
    QTest::addColumn<QVariant>("icon");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<std::optional<int>>("expectedIcon");
    QTest::newRow("valid") << QVariant(3) << QVariant(15) << 3 << std::optional(15);
    QTest::newRow("text") << QVariant(u"abc"_s) << QVariant(u"x"_s) << 0 << std::optional<int>();
    QTest::newRow("out of range") << QVariant(-4) << QVariant(16) << 0 << std::optional<int>();
    QTest::newRow("negative icon") << QVariant(1) << QVariant(-1) << 1 << std::optional<int>();
}

void TestPageThumbnails::damagedChoicesCountAsAbsent()
{
    QFETCH(QVariant, page);
    QFETCH(QVariant, icon);
    QFETCH(int, expectedPage);
    QFETCH(std::optional<int>, expectedIcon);
    Preferences &preferences = Preferences::instance();
    // The values are written straight into Preferences under project p9, without going through
    // ThumbnailChoices, as a damaged store would hold them.
    preferences.setValue(u"thumb_page_p9_d"_s, page);
    preferences.setValue(u"thumb_icon_p9_d"_s, icon);
    ThumbnailChoices choices(preferences, u"p9"_s);
    choices.load({u"d"_s});
    // Each value is judged on its own: in the negative icon row the bad icon does not discard the
    // valid page 1.
    QCOMPARE(choices.page(u"d"_s), expectedPage);
    QCOMPARE(choices.icon(u"d"_s), expectedIcon);
}

QTEST_GUILESS_MAIN(TestPageThumbnails)
#include "tst_page_thumbnails.moc"
