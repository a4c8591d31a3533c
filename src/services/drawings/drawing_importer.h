#pragma once

#include "models/drawing.h"

#include <QString>
#include <QStringList>

namespace markora {

// Brings a picked drawing file into a project: copies it under
// <documents>/drawings/<project id>/ and builds the drawing record that refers to the copy.
// The picked file itself is never used again, so moving or deleting it later costs nothing.
class DrawingImporter final
{
public:
    // The files an import accepts, by lower-case extension.
    static QStringList supportedExtensions();

    // The user's documents folder, where the drawing copies live.
    static QString defaultDocumentsFolder();

    explicit DrawingImporter(QString documentsFolder = defaultDocumentsFolder());

    QString documentsFolder() const { return m_documentsFolder; }
    // The folder holding a project's copies.
    QString projectFolder(const QString &projectId) const;

    // The copy's name: picked file name + "_" + msecs + "." + lower-case extension, so
    // bracket.pdf imported at T becomes bracket.pdf_T.pdf. Characters that some file system
    // refuses are replaced, a reserved device name is escaped, and a long name is shortened
    // so the whole name fits the usual 255-unit limit.
    static QString copyFileName(const QString &pickedFileName, qint64 msecs);

    // A file or folder name made safe to create on any desktop file system; never empty,
    // never "." or "..", never containing a separator.
    static QString safeName(const QString &name);

    // Pages of a PDF as the rasteriser sees them; 1 when the file cannot be read, is locked,
    // or has no page.
    static int countPdfPages(const QString &path);

    // The largest image an import takes: a page image is decoded whole each time it is shown.
    static constexpr qint64 kMaxImagePixels = 40'000'000;

    // Opens a picked file as the drawing type it claims to be and gives its page count: a PDF
    // must load without a password and draw its first page; an image must be a PNG or JPEG
    // whose header gives a size of at most kMaxImagePixels and whose pixels decode. Throws
    // markora::Error with the reason otherwise.
    static int checkedPageCount(const QString &path, DrawingType type);

    // pdf for "pdf", png for "png", jpg otherwise.
    static DrawingType typeOfExtension(const QString &lowerCaseExtension);

    // Copies the picked file into the project's folder and returns the new drawing (not yet
    // stored). Throws markora::Error when the file is missing, of another type or unreadable
    // (see checkedPageCount), or when the folder or the copy cannot be made; nothing is copied
    // then. Another drawing's copy is never overwritten.
    Drawing importFile(const QString &pickedPath, const QString &projectId) const;

private:
    QString m_documentsFolder;
};

} // namespace markora
