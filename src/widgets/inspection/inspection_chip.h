#pragma once

#include "main/app_export.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace markora {

// A small rounded chip used by the quick-fix palette, the column presets, the group edit's
// class choice and the reference sheet's filters. Checkable chips show their accent when
// checked: filled with white text, or tinted with a bold accent label and border.
class MARKORA_APP_EXPORT InspectionChip final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InspectionChip)

public:
    enum class Look { filled, tinted };

    explicit InspectionChip(const QString &text, QWidget *parent = nullptr);

    void setAccent(const QColor &accent)
    {
        m_accent = accent;
        update();
    }
    QColor accent() const { return m_accent; }
    void setLook(Look look)
    {
        m_look = look;
        update();
    }
    void setTint(qreal tint)
    {
        m_tint = tint;
        update();
    }
    void setBorderWidth(qreal width)
    {
        m_borderWidth = width;
        update();
    }
    void setPixelSize(qreal size);
    // A short icon name drawn before the text.
    void setIconName(const QString &icon)
    {
        m_icon = icon;
        updateGeometry();
        update();
    }

    // Draws the chip's symbol instead of its text, for symbols the interface font lacks.
    using GlyphPainter
        = std::function<void(QPainter &painter, const QRectF &box, const QColor &color)>;
    void setGlyphPainter(GlyphPainter painter)
    {
        m_glyph = std::move(painter);
        update();
    }

    QSize sizeHint() const override;
    // Narrow columns may squeeze a chip down to its text.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_accent = QColor::fromRgba(0xFF2563EB);
    Look m_look = Look::filled;
    qreal m_tint = 0.15;
    qreal m_borderWidth = 1.0;
    qreal m_pixelSize = 11.5;
    QString m_icon;
    bool m_hover = false;
    GlyphPainter m_glyph;
};

} // namespace markora
