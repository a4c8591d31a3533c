#pragma once

#include "main/app_export.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

namespace markora {

// The page a scan read, around the proposal under review: its box highlighted, the other
// proposals outlined (dashed when dropped), the view centred on it and zoomed so that the
// callout and its leader's neighbourhood can be read. Boxes are fractions of the page image.
class MARKORA_APP_EXPORT ProposalPreview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProposalPreview)

public:
    struct Proposal
    {
        QRectF box;
        bool kept = true;
    };

    explicit ProposalPreview(QWidget *parent = nullptr);

    void setPage(const QImage &page);
    bool hasPage() const { return !m_page.isNull(); }
    void setProposals(const QList<Proposal> &proposals, int current);

    // The part of the page on view, in page-image pixels.
    QRectF viewRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_page;
    QList<Proposal> m_proposals;
    int m_current = -1;
};

} // namespace markora
