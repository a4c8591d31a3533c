/*
 * Runs a modal dialog that shows every page of one PDF as a horizontal strip of tiles and returns
 * the page the user clicks. A click stores that page in m_chosen and accepts at once, while Cancel
 * rejects without touching it. pick builds the dialog on the stack, blocks in exec, and hands back
 * whatever chosenPage() reports.
 */
#include "widgets/project_detail/thumbnail_page_picker.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/project_detail/page_tile.h"
#include "widgets/screen_fit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace markora {

ThumbnailPagePicker::ThumbnailPagePicker(
    const QString &filePath, int pageCount, int currentPage, QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("thumbnailPagePicker"));
    setWindowTitle(QStringLiteral("Choose Page"));
    setModal(true);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 16);
    layout->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(
        QStringLiteral("layers"), 24, QColor::fromRgba(0xFF0284C7), devicePixelRatioF()));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Choose Page"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(title, 1);
    layout->addLayout(header);
    auto *hint = new QLabel(QStringLiteral("Tap any page to set it as the thumbnail"));
    hint->setObjectName(QStringLiteral("pickerHint"));
    hint->setFont(AppFonts::inter(12.5));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.hintText)));
    layout->addWidget(hint);
    layout->addSpacing(8);

    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("pageStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (int page = 0; page < pageCount; ++page) {
        auto *tile = new PageTile(filePath, page, kStripHeight);
        // Only the tile of the current page is marked. A currentPage outside 0 to pageCount − 1
        // marks none.
        tile->setMarked(page == currentPage);
        // A click records the page before accepting, so the choice is set by the time exec
        // returns.
        connect(tile, &PageTile::clicked, this, [this, page] {
            m_chosen = page;
            accept();
        });
        row->addWidget(tile);
        m_tiles.append(tile);
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageStripScroll"));
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    scroll->setFixedHeight(kStripHeight + 14);
    // Wide enough for five pages; longer documents scroll.
    const int shown = qBound(1, pageCount, 5);
    scroll->setMinimumWidth(qMin(shown * (PageTile::kWidth + 10), 5 * (PageTile::kWidth + 10)));
    layout->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    // Rejecting leaves m_chosen as it was, so a cancelled dialog reports no new choice.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    // Opens with the current page in view.
    if (currentPage >= 0 && currentPage < m_tiles.size()) {
        // The zero-delay timer runs after exec starts and the strip has geometry. It scrolls the
        // current page into view with a 40-pixel side margin, and the tile pointer is captured
        // directly.
        QTimer::singleShot(0, this,
            [scroll, tile = m_tiles.at(currentPage)] { scroll->ensureWidgetVisible(tile, 40, 0); });
    }
}

std::optional<int> ThumbnailPagePicker::pick(
    QWidget *parent, const QString &filePath, int pageCount, int currentPage)
{
    // Built on the stack, so the dialog and its tiles are destroyed when pick returns, after
    // chosenPage() has been read.
    ThumbnailPagePicker picker(filePath, pageCount, currentPage, parent);
    picker.exec();
    return picker.chosenPage();
}

} // namespace markora
