#pragma once

#include "main/app_export.h"
#include "models/enums.h"
#include "services/recognition/gdt_catalogue.h"

#include <QDialog>
#include <QList>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace markora {

class InspectionChip;

// "GD&T Symbol Reference": the eighteen symbols with their rules, searchable and filtered by
// category, each card offering its glyph to copy. Follows the light or dark theme.
class MARKORA_APP_EXPORT GdtReferenceSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GdtReferenceSheet)

public:
    static constexpr int sheetWidth = 780;
    static constexpr int maxSheetHeight = 760;
    static constexpr int cardHeight = 110;
    static constexpr int cardGap = 12;

    explicit GdtReferenceSheet(QWidget *parent = nullptr);

    // Opens the sheet modally over a black barrier at 70 % across the context's window.
    static void showSheet(QWidget *context);

    void setCategory(std::optional<GdtCategory> category);
    std::optional<GdtCategory> category() const { return m_category; }
    QLineEdit *searchField() const { return m_search; }
    QList<GdtSymbol> shownSymbols() const { return m_shown; }
    InspectionChip *chip(std::optional<GdtCategory> category) const;
    // Copies a symbol's glyph and confirms with a toast (a tap on a card's glyph).
    void copyGlyph(GdtSymbol symbol);
    int gridColumns() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    std::optional<GdtCategory> m_category;
    QList<GdtSymbol> m_shown;
    QLineEdit *m_search = nullptr;
    QList<InspectionChip *> m_chips;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QWidget *m_empty = nullptr;
    int m_columns = 0;
};

} // namespace markora
