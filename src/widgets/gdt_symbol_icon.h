#pragma once

#include "main/app_export.h"
#include "models/enums.h"

#include <QColor>
#include <QWidget>

namespace markora {

// A GD&T characteristic drawn as a square vector icon in one colour (table cells, the
// properties panel's GD&T block and menu, the reference cards).
class MARKORA_APP_EXPORT GdtSymbolIcon final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GdtSymbolIcon)

public:
    GdtSymbolIcon(GdtSymbol symbol, int size, const QColor &color, QWidget *parent = nullptr);

    GdtSymbol symbol() const { return m_symbol; }
    void setSymbol(GdtSymbol symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int iconSize() const { return m_size; }
    void setIconSize(int size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    GdtSymbol m_symbol;
    int m_size;
    QColor m_color;
};

} // namespace markora
