#pragma once

#include "main/app_export.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

namespace markora {

class PageTile;

// Asks which page of a PDF its card shows: a strip of all pages, the current one marked.
// Tapping a page answers it; "Cancel" answers nothing.
class MARKORA_APP_EXPORT ThumbnailPagePicker final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailPagePicker)

public:
    static constexpr int kStripHeight = 150;

    ThumbnailPagePicker(
        const QString &filePath, int pageCount, int currentPage, QWidget *parent = nullptr);

    // Shows the picker and waits; the chosen page, or nothing when cancelled.
    static std::optional<int> pick(
        QWidget *parent, const QString &filePath, int pageCount, int currentPage);

    std::optional<int> chosenPage() const { return m_chosen; }
    const QList<PageTile *> &tiles() const { return m_tiles; }

private:
    std::optional<int> m_chosen;
    QList<PageTile *> m_tiles;
};

} // namespace markora
