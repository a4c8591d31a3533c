#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <memory>

namespace markora {

// A PDF being written into memory, one unit per point, origin at the top-left corner of the
// paper. Carries the title and the drawing's fingerprint in its metadata.
class PdfDocument final
{
public:
    struct Metadata
    {
        QString title;
        QString subject;
        QString fingerprint;
        QString author;
    };

    PdfDocument(
        const QPageSize &pageSize, QPageLayout::Orientation orientation, const Metadata &metadata);
    ~PdfDocument();
    Q_DISABLE_COPY_MOVE(PdfDocument)

    QPdfWriter &writer() { return *m_writer; }
    // The painter of the document; starts the first page on first use.
    QPainter &painter();
    // The paper in points as oriented.
    QSizeF pageSize() const { return m_size; }
    void newPage();
    QByteArray finish();

    // A valid document without a single page.
    static QByteArray withoutPages();

private:
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QSizeF m_size;
};

} // namespace markora
