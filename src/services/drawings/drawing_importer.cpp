#include "services/drawings/drawing_importer.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/logging.h"
#include "services/drawings/page_renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QStandardPaths>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// NTFS and most other file systems cap a name at 255 UTF-16 units; ext4 caps it at 255
// bytes. A name has to fit both, because backups move the copies between systems.
constexpr qsizetype kMaxNameUnits = 255;
constexpr qsizetype kMaxNameBytes = 255;

// Copies made within the same millisecond (or under a pinned clock) take the next free
// millisecond; this many tries means something else is wrong.
constexpr int kMaxCopyAttempts = 1000;

bool fits(const QString &name)
{
    return name.size() <= kMaxNameUnits && name.toUtf8().size() <= kMaxNameBytes;
}

// Shortens text, one whole character at a time, until `suffix` can follow it within the limits.
QString shortenedFor(QString text, const QString &suffix)
{
    while (!text.isEmpty() && !fits(text + suffix)) {
        qsizetype cut = text.size() - 1;
        if (cut > 0 && text.at(cut).isLowSurrogate() && text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

bool isReservedDeviceName(const QString &name)
{
    // Windows refuses these as the part before the first dot, whatever follows.
    QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    while (stem.endsWith(u' '))
        stem.chop(1);
    static const QStringList reserved = {u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s};
    if (reserved.contains(stem))
        return true;
    if (stem.size() == 4 && (stem.startsWith(u"COM"_s) || stem.startsWith(u"LPT"_s)))
        return stem.at(3) >= u'0' && stem.at(3) <= u'9';
    return false;
}

} // namespace

QStringList DrawingImporter::supportedExtensions()
{
    return {u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s};
}

QString DrawingImporter::defaultDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

DrawingImporter::DrawingImporter(QString documentsFolder)
    : m_documentsFolder(std::move(documentsFolder))
{
}

QString DrawingImporter::projectFolder(const QString &projectId) const
{
    return QDir(m_documentsFolder).filePath(u"drawings/"_s + safeName(projectId));
}

QString DrawingImporter::safeName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
        const bool refused = QStringView(u"<>:\"/\\|?*").contains(c);
        safe.append(control || refused ? u'_' : c);
    }
    if (safe.isEmpty() || safe == u"."_s || safe == u".."_s)
        safe.replace(u'.', u'_').prepend(u'_');
    if (isReservedDeviceName(safe))
        safe.prepend(u'_');
    return safe;
}

QString DrawingImporter::copyFileName(const QString &pickedFileName, qint64 msecs)
{
    const QString extension = QFileInfo(pickedFileName).suffix().toLower();
    const QString suffix = u'_' + QString::number(msecs) + u'.' + safeName(extension);
    return shortenedFor(safeName(pickedFileName), suffix) + suffix;
}

int DrawingImporter::countPdfPages(const QString &path)
{
    try {
        const int pages
            = PageRenderer::instance().open(path, PageRenderer::Reuse::once).pageCount();
        return pages > 0 ? pages : 1;
    } catch (const Error &) {
        return 1;
    }
}

int DrawingImporter::checkedPageCount(const QString &path, DrawingType type)
{
    const QFileInfo info(path);
    if (info.size() == 0)
        throw Error(u"The file is empty: "_s + info.fileName());

    if (type == DrawingType::pdf) {
        // The picked file is copied before anything shows it: its own document is not kept.
        const PageRenderer::Document document = [&] {
            try {
                return PageRenderer::instance().open(path, PageRenderer::Reuse::once);
            } catch (const PageRenderer::OpenError &e) {
                if (e.problem() == PageRenderer::Problem::locked)
                    throw Error(u"The PDF is protected by a password. Save a copy without the "
                                "password and import that: "_s
                        + info.fileName());
                throw Error(
                    u"The PDF could not be read; it is damaged or not a PDF: "_s + info.fileName());
            }
        }();
        const int pages = document.pageCount();
        if (pages <= 0)
            throw Error(u"The PDF has no pages: "_s + info.fileName());
        // A damaged file often loads and then fails on its first page; a small render proves
        // the page can be drawn without costing the time of a full one.
        if (document.render(0, 12).isNull())
            throw Error(u"The first page of the PDF could not be drawn; the file is damaged: "_s
                + info.fileName());
        return pages;
    }

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        throw Error(u"The file is not a PNG or JPEG image: "_s + info.fileName());
    // The header gives the size before any pixel is decoded, so a huge image is refused
    // without the memory its pixels would take.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw Error(
            u"The image's size could not be read; the file is damaged: "_s + info.fileName());
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxImagePixels) {
        const QLocale locale = QLocale::c();
        throw Error(
            u"The image is too large to import: %1 × %2 pixels (%3 megapixels; at most %4). "
            "Scale it down and import it again: "_s.arg(size.width())
                .arg(size.height())
                .arg(locale.toString(double(pixels) / 1e6, 'f', 1))
                .arg(kMaxImagePixels / 1'000'000)
            + info.fileName());
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw Error(u"The image could not be decoded; the file is damaged: "_s + info.fileName()
            + u" ("_s + reader.errorString() + u')');
    return 1;
}

DrawingType DrawingImporter::typeOfExtension(const QString &lowerCaseExtension)
{
    if (lowerCaseExtension == u"pdf")
        return DrawingType::pdf;
    if (lowerCaseExtension == u"png")
        return DrawingType::png;
    return DrawingType::jpg;
}

Drawing DrawingImporter::importFile(const QString &pickedPath, const QString &projectId) const
{
    const QFileInfo picked(pickedPath);
    if (!picked.isFile())
        throw Error(u"The file could not be found: "_s + pickedPath);
    const QString extension = picked.suffix().toLower();
    // The dialog filters by type, but a typed-in name can still bring anything; a text file
    // stored as a "jpg" drawing would only ever show as broken.
    if (!supportedExtensions().contains(extension))
        throw Error(u"Unsupported file type. Choose a PDF, PNG or JPG file."_s);

    const DrawingType type = typeOfExtension(extension);
    const int pageCount = checkedPageCount(picked.absoluteFilePath(), type);

    const QString folder = projectFolder(projectId);
    if (!QDir().mkpath(folder))
        throw Error(u"Could not create the folder "_s + QDir::toNativeSeparators(folder));

    // QFile::copy never replaces an existing file; a name already taken moves on to the next
    // millisecond so two imports can never share one copy.
    const qint64 msecs = Clock::currentMSecsSinceEpoch();
    QString copyPath;
    QString lastError;
    for (int attempt = 0; attempt < kMaxCopyAttempts && copyPath.isEmpty(); ++attempt) {
        const QString candidate
            = QDir(folder).filePath(copyFileName(picked.fileName(), msecs + attempt));
        if (QFileInfo::exists(candidate))
            continue;
        QFile source(picked.absoluteFilePath());
        if (source.copy(candidate)) {
            copyPath = candidate;
        } else if (!QFileInfo::exists(candidate)) {
            lastError = source.errorString();
            break;
        }
    }
    if (copyPath.isEmpty()) {
        throw Error(u"Could not copy the file into "_s + QDir::toNativeSeparators(folder)
            + (lastError.isEmpty() ? QString() : u": "_s + lastError));
    }
    qCDebug(lcApp) << "Imported" << pickedPath << "as" << copyPath;

    return Drawing {
        .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .projectId = projectId,
        .name = picked.completeBaseName(),
        .filePath = copyPath,
        .type = type,
        .pageCount = pageCount,
        .importedAt = Clock::now(),
        .revisions = {},
    };
}

} // namespace markora
