/*
 * Builds a modal, frameless bottom sheet that sets thumbnails for a list of PDF drawings. A top
 * row of icon tiles applies one icon to every drawing, and a scrolling strip of page tiles per
 * drawing picks one page for that drawing alone. Each click writes straight to the shared
 * ThumbnailChoices. Its changed signal drives refreshMarks, which recomputes every tile's mark
 * from those choices, so the tiles never keep their own selection state. open adds a dimmed scrim
 * over the parent window, places the sheet along its bottom with placeOver, and blocks in exec.
 */
#include "widgets/project_detail/thumbnail_manager_sheet.h"

#include "services/thumbnails/thumbnail_choices.h"
#include "services/thumbnails/thumbnail_icon.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/painted_widget.h"
#include "widgets/project_detail/icon_choice_tile.h"
#include "widgets/project_detail/page_tile.h"
#include "widgets/screen_fit.h"
#include "widgets/title_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace markora {

namespace {

const QColor kPdfRed = QColor::fromRgba(0xFFEF4444);
constexpr qreal kCornerRadius = 20;

QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(AppFonts::inter(13.5, QFont::Bold));
    return label;
}

// A horizontally scrolling row; the strips of the sheet never scroll vertically on their own.
QScrollArea *horizontalStrip(QWidget *content, int height)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    // A fixed height keeps each strip from growing vertically inside the sheet's column, which
    // does the vertical scrolling.
    scroll->setFixedHeight(height + 14);
    return scroll;
}

} // namespace

ThumbnailManagerSheet::ThumbnailManagerSheet(
    ThumbnailChoices &choices, const QList<Drawing> &pdfDrawings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_choices(choices)
    , m_drawings(pdfDrawings)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("thumbnailManagerSheet"));
    setWindowTitle(QStringLiteral("Set Thumbnail"));
    setModal(true);
    // Frameless and translucent, so only the shape that paintEvent fills shows, rounded corners
    // included.
    setAttribute(Qt::WA_TranslucentBackground);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(0);

    // Drag handle, as on every bottom sheet.
    auto *handle = new PaintedWidget([](QPainter &p, const QSize &size) {
        QColor c = ActiveTheme::instance().theme().text;
        c.setAlphaF(0.25f);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF((size.width() - 40) / 2.0, 0, 40, 4), 2, 2);
    });
    handle->setFixedHeight(8);
    outer->addWidget(handle);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 6, 16, 4);
    header->setSpacing(12);
    auto *headerIcon = new QLabel;
    QColor tint = theme.primary;
    tint.setAlphaF(0.14f);
    headerIcon->setFixedSize(40, 40);
    headerIcon->setAlignment(Qt::AlignCenter);
    headerIcon->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(tint)));
    headerIcon->setPixmap(
        MaterialIcon::pixmap(QStringLiteral("wallpaper"), 22, theme.primary, devicePixelRatioF()));
    header->addWidget(headerIcon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Set Thumbnail"));
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setFont(AppFonts::inter(18, QFont::Bold));
    titles->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Pick an icon or a PDF page"));
    hint->setObjectName(QStringLiteral("sheetHint"));
    hint->setFont(AppFonts::inter(12.5));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.hintText)));
    titles->addWidget(hint);
    header->addLayout(titles, 1);
    auto *close = new IconButton(QStringLiteral("close"), QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeSheetButton"));
    // Close accepts directly, since every choice has already been stored when its tile was
    // clicked.
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    header->addWidget(close, 0, Qt::AlignTop);
    outer->addLayout(header);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sheetBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(10);

    column->addWidget(sectionTitle(QStringLiteral("Choose an Icon")));
    auto *iconRow = new QWidget;
    auto *icons = new QHBoxLayout(iconRow);
    icons->setContentsMargins(4, 8, 4, 0);
    icons->setSpacing(8);
    // The list starts with an empty optional, giving a first tile that carries no icon index,
    // followed by one tile for each icon from 0 to kCount - 1.
    QList<std::optional<int>> indices {std::nullopt};
    for (int i = 0; i < ThumbnailIcon::kCount; ++i)
        indices.append(i);
    for (const std::optional<int> &index : indices) {
        auto *tile = new IconChoiceTile(index);
        // Each click passes the ids of all drawings, so the chosen icon, or the empty optional for
        // the first tile, goes to every drawing at once.
        connect(tile, &IconChoiceTile::clicked, this, [this, index] {
            QStringList ids;
            for (const Drawing &drawing : m_drawings)
                ids.append(drawing.id);
            m_choices.setIcon(ids, index);
        });
        icons->addWidget(tile);
        m_iconTiles.append(tile);
    }
    icons->addStretch(1);
    QScrollArea *iconStrip = horizontalStrip(iconRow, 104);
    column->addWidget(iconStrip);

    column->addSpacing(6);
    column->addWidget(sectionTitle(QStringLiteral("Or pick a specific page")));
    // One section per drawing, in the order the drawings were passed in.
    for (const Drawing &drawing : m_drawings)
        column->addWidget(buildDrawingSection(drawing));
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    outer->addWidget(scroll, 1);
    m_body = body;
    m_scroll = scroll;

    // Connected before the first refreshMarks call, so the marks follow every later change to the
    // choices, including changes made outside this sheet.
    connect(&m_choices, &ThumbnailChoices::changed, this, &ThumbnailManagerSheet::refreshMarks);
    refreshMarks();
    // Opens with the icon in use in view, even when it is far along the row.
    QTimer::singleShot(0, this, [this, iconStrip] {
        for (IconChoiceTile *tile : std::as_const(m_iconTiles)) {
            // iconIndex() is tested as an optional, so icon 0 counts. Only the no-icon tile is
            // skipped, and the scroll stops at the first marked icon.
            if (tile->isMarked() && tile->iconIndex()) {
                iconStrip->ensureWidgetVisible(tile, 24, 0);
                break;
            }
        }
    });
}

QWidget *ThumbnailManagerSheet::buildDrawingSection(const Drawing &drawing)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("drawingSection_") + drawing.id);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(
        MaterialIcon::pixmap(QStringLiteral("picture_as_pdf"), 20, kPdfRed, devicePixelRatioF()));
    header->addWidget(icon);
    auto *name = new QLabel;
    name->setFont(AppFonts::inter(13, QFont::DemiBold));
    // Long names are cut with an ellipsis at 520 pixels, and the tooltip keeps the full name.
    name->setText(QFontMetrics(name->font()).elidedText(drawing.name, Qt::ElideRight, 520));
    name->setToolTip(drawing.name);
    header->addWidget(name);
    auto *badge = new QLabel(QString::number(drawing.pageCount) + QStringLiteral(" pages"));
    badge->setObjectName(QStringLiteral("pageCountBadge"));
    QColor fill = theme.primary;
    fill.setAlphaF(0.14f);
    badge->setStyleSheet(AppFonts::scaledStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 9px;"
                       " padding: 2px 8px; font-size: 11px; font-weight: 600;")
            .arg(cssColor(fill), cssColor(theme.primary))));
    header->addWidget(badge);
    header->addStretch(1);
    column->addLayout(header);

    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 0);
    row->setSpacing(10);
    QList<PageTile *> tiles;
    // One tile per page, numbered from 0. A page count of 0 leaves the strip with only its
    // stretch.
    for (int page = 0; page < drawing.pageCount; ++page) {
        auto *tile = new PageTile(drawing.filePath, page, kStripHeight);
        const QString id = drawing.id;
        // The id and page are copied into the lambda, so a click stores that drawing's page no
        // matter what happens to the loop variables.
        connect(tile, &PageTile::clicked, this, [this, id, page] { m_choices.setPage(id, page); });
        row->addWidget(tile);
        tiles.append(tile);
    }
    row->addStretch(1);
    // Kept by drawing id so refreshMarks and pageTiles() can find a drawing's tiles again.
    m_pageTiles.insert(drawing.id, tiles);
    // The 2 extra pixels match the row's top margin of 2 set above.
    column->addWidget(horizontalStrip(strip, kStripHeight + 2));
    return section;
}

void ThumbnailManagerSheet::refreshMarks()
{
    // Collects every icon index in use by any drawing, so several icon tiles can be marked when
    // drawings use different icons.
    QSet<int> used;
    for (const Drawing &drawing : m_drawings) {
        if (const std::optional<int> icon = m_choices.icon(drawing.id))
            used.insert(*icon);
    }
    for (IconChoiceTile *tile : m_iconTiles) {
        const std::optional<int> index = tile->iconIndex();
        // The no-icon tile is marked only when no drawing uses an icon. For example, if drawing A
        // uses icon 2 and drawing B has none, tile 2 is marked and the no-icon tile is not.
        tile->setMarked(index ? used.contains(*index) : used.isEmpty());
    }
    for (const Drawing &drawing : m_drawings) {
        const bool hasIcon = m_choices.icon(drawing.id).has_value();
        const int page = m_choices.page(drawing.id);
        for (PageTile *tile : m_pageTiles.value(drawing.id))
            tile->setMarked(!hasIcon && tile->pageIndex() == page);
    }
}

void ThumbnailManagerSheet::placeOver(const QRect &windowRect)
{
    const int width = qMin(windowRect.width(), kMaxWidth);
    // As tall as the content, up to most of the window; beyond that the body scrolls.
    const int wanted = layout()->sizeHint().height() - m_scroll->sizeHint().height()
        + m_body->sizeHint().height();
    // Capped at 85 % of the window. For an 800-high window the 900 above becomes 680, and the body
    // scrolls.
    const int height = qMin(wanted, int(windowRect.height() * 0.85));
    // Centred horizontally, with the sheet's bottom row on the window's bottom row. For a window
    // at y 0 and 800 high, the sheet starts at 800 − 680 = 120.
    setGeometry(windowRect.left() + (windowRect.width() - width) / 2,
        windowRect.bottom() + 1 - height, width, height);
}

void ThumbnailManagerSheet::open(
    ThumbnailChoices &choices, const QList<Drawing> &pdfDrawings, QWidget *parent)
{
    QWidget *window = parent ? parent->window() : nullptr;
    // The screen dims behind the sheet, as behind every modal sheet.
    QPointer<QWidget> scrim;
    if (window) {
        scrim = new PaintedWidget(
            [](QPainter &p, const QSize &size) {
                p.fillRect(QRect(QPoint(0, 0), size), QColor(0, 0, 0, 100));
            },
            window);
        // The scrim covers the whole window and is raised above its other children.
        scrim->setGeometry(window->rect());
        scrim->show();
        scrim->raise();
    }
    // The sheet lives on the stack. Without a parent window it is neither placed nor dimmed, and
    // keeps its default geometry.
    ThumbnailManagerSheet sheet(choices, pdfDrawings, parent);
    if (window)
        sheet.placeOver(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    sheet.exec();
    // Removes the dimming only after exec returns, whether the sheet was accepted or closed some
    // other way.
    delete scrim.data();
}

void ThumbnailManagerSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    // Rounded top corners only: the sheet sits on the window's bottom edge.
    QPainterPath shape;
    const QRectF r = rect();
    // The path starts at the bottom-left and runs clockwise. Each corner point is the control
    // point of a quadratic curve that rounds it with kCornerRadius, and the bottom edge stays
    // straight.
    shape.moveTo(r.left(), r.bottom() + 1);
    shape.lineTo(r.left(), r.top() + kCornerRadius);
    shape.quadTo(r.left(), r.top(), r.left() + kCornerRadius, r.top());
    shape.lineTo(r.right() + 1 - kCornerRadius, r.top());
    shape.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + kCornerRadius);
    shape.lineTo(r.right() + 1, r.bottom() + 1);
    shape.closeSubpath();
    p.fillPath(shape, theme.surface);
    p.setPen(QPen(theme.border, 1));
    p.drawPath(shape);
}

} // namespace markora
