#pragma once

#include "main/app_export.h"

#include "models/drawing.h"

#include <QDialog>
#include <QHash>
#include <QList>

namespace markora {

class IconChoiceTile;
class PageTile;
class ThumbnailChoices;

// The bottom sheet behind "Set Thumbnails": one icon for every PDF drawing of the project at
// once, or a page for each drawing on its own. Every tap is stored at once through the
// project's ThumbnailChoices, and the sheet redraws its marks from them.
class MARKORA_APP_EXPORT ThumbnailManagerSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailManagerSheet)

public:
    static constexpr int kStripHeight = 130;
    static constexpr int kMaxWidth = 980;

    ThumbnailManagerSheet(
        ThumbnailChoices &choices, const QList<Drawing> &pdfDrawings, QWidget *parent = nullptr);

    // Shows the sheet at the bottom of the parent's window, over a dimmed screen, and waits
    // until it is closed.
    static void open(ThumbnailChoices &choices, const QList<Drawing> &pdfDrawings, QWidget *parent);

    const QList<IconChoiceTile *> &iconTiles() const { return m_iconTiles; }
    QList<PageTile *> pageTiles(const QString &drawingId) const
    {
        return m_pageTiles.value(drawingId);
    }

    // Places the sheet along the bottom edge of a window rectangle (global coordinates).
    void placeOver(const QRect &windowRect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshMarks();
    QWidget *buildDrawingSection(const Drawing &drawing);

    ThumbnailChoices &m_choices;
    QList<Drawing> m_drawings;
    QList<IconChoiceTile *> m_iconTiles;
    QHash<QString, QList<PageTile *>> m_pageTiles;
    QWidget *m_body = nullptr;
    QWidget *m_scroll = nullptr;
};

} // namespace markora
