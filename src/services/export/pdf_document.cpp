/*
 * Wraps QPdfWriter to write into an in-memory QBuffer at 72 dpi with zero margins, so one painter
 * unit is one point from the paper's top-left. It stores the title, the creator and an XMP packet
 * that carries the drawing fingerprint as keywords. painter() creates the painter lazily and
 * begins the first page, newPage adds the following ones, and finish ends painting and returns the
 * buffer's bytes. When no painter was ever created, finish returns a hand-built pageless PDF
 * instead. Writer and painter failures are thrown as Error.
 */
#include "services/export/pdf_document.h"

#include "common/app_info.h"
#include "common/error.h"

#include <algorithm>

namespace markora {

namespace {

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

PdfDocument::PdfDocument(
    const QPageSize &pageSize, QPageLayout::Orientation orientation, const Metadata &metadata)
{
    // The buffer is opened before QPdfWriter receives it as its output device.
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    // At 72 dpi device units equal PDF points, so the report writers' point constants are direct
    // page coordinates.
    m_writer->setResolution(72);
    m_writer->setPageLayout(QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0)));
    m_writer->setTitle(metadata.title);
    m_writer->setCreator(QStringLiteral("Markora ") + appVersion());
    // The fingerprint also lives in the XMP packet, where document managers index it.
    QString keywords;
    // Without a fingerprint the keywords stay empty, and the packet carries an empty Keywords
    // element.
    if (!metadata.fingerprint.isEmpty())
        keywords = QStringLiteral("Drawing SHA-256 ") + metadata.fingerprint;
    const QString xmp = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
        " xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:description><rdf:Alt><rdf:li "
        "xml:lang='x-default'>%2</rdf:li></rdf:Alt></dc:description>\n"
        "<dc:creator><rdf:Seq><rdf:li>%3</rdf:li></rdf:Seq></dc:creator>\n"
        "<pdf:Keywords>%4</pdf:Keywords>\n"
        "<pdf:Producer>Markora %5</pdf:Producer>\n"
        "<xmp:CreatorTool>Markora %5</xmp:CreatorTool>\n"
        "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>")
                            .arg(xmlEscaped(metadata.title), xmlEscaped(metadata.subject),
                                xmlEscaped(metadata.author), xmlEscaped(keywords), appVersion());
    m_writer->setDocumentXmpMetadata(xmp.toUtf8());
    const QSizeF points = pageSize.size(QPageSize::Point);
    // QPageSize gives a size regardless of orientation; ordering the sides by orientation turns
    // A4, about 595 × 842 points, into 842 × 595 in landscape.
    m_size = orientation == QPageLayout::Landscape
        ? QSizeF(
            std::max(points.width(), points.height()), std::min(points.width(), points.height()))
        : QSizeF(
            std::min(points.width(), points.height()), std::max(points.width(), points.height()));
}

PdfDocument::~PdfDocument()
{
    // A painter still active, for instance after an Error was thrown mid-report, is ended before
    // the members are destroyed.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QPainter &PdfDocument::painter()
{
    // Created once; later calls return the same painter.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        // Beginning on the writer opens the first page, so callers call newPage only from the
        // second page on.
        if (!m_painter->begin(m_writer.get()))
            throw Error(QStringLiteral("Cannot start the PDF document"));
        m_painter->setRenderHint(QPainter::Antialiasing);
        m_painter->setRenderHint(QPainter::TextAntialiasing);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    return *m_painter;
}

void PdfDocument::newPage()
{
    if (!m_writer->newPage())
        throw Error(QStringLiteral("Cannot add a page to the PDF document"));
}

QByteArray PdfDocument::finish()
{
    // No painter means nothing was drawn, so the writer is never asked to produce a document and
    // the minimal pageless one is returned.
    if (!m_painter)
        return withoutPages();
    if (!m_painter->end())
        throw Error(QStringLiteral("Cannot finish the PDF document"));
    // The document holds no painter or writer afterwards; the bytes are read from the buffer.
    m_painter.reset();
    m_writer.reset();
    return m_buffer.data();
}

QByteArray PdfDocument::withoutPages()
{
    // The smallest document every reader accepts: a catalogue and an empty page tree.
    QByteArray pdf = "%PDF-1.4\n";
    // Records each object's byte offset for the cross-reference table.
    QList<qsizetype> offsets;
    offsets << pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets << pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    // Entry 0 is the free-list head; each object then gets its offset padded to ten digits, e.g.
    // the catalogue follows the 9-byte header and is listed as 0000000009.
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte where the xref keyword begins.
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref)
        + "\n%%EOF\n";
    return pdf;
}

} // namespace markora
