/*
 * Gives a dialog a fixed light style sheet and palette, so it looks the same under any active
 * theme. apply fills the sheet's placeholders with the accent colour and a lighter hover shade,
 * installs the sheet, then sets a palette with the same white, ink and field colours. Widgets opt
 * in to the muted, outlined and primary looks through the dynamic properties the selectors match.
 */
#include "widgets/recognition/recognition_dialog_style.h"

#include "theme/app_theme.h"

#include <QWidget>

namespace markora::RecognitionDialogStyle {

void apply(QWidget *dialog, const QColor &accent)
{
    QString sheet = QStringLiteral(R"(
QDialog { background: #FFFFFF; }
QLabel { color: #0F172A; background: transparent; }
QLabel[role="muted"] { color: #64748B; }
QLineEdit, QComboBox { background: #F8FAFC; color: #0F172A; border: 1px solid #CBD5E1;
    border-radius: 8px; padding: 7px 10px; selection-background-color: %accent%; }
QLineEdit:focus, QComboBox:focus { border: 1px solid %accent%; }
QComboBox::drop-down { border: none; width: 24px; background: transparent; }
QComboBox QAbstractItemView { background: #FFFFFF; color: #0F172A; selection-background-color: #F1F5F9;
    selection-color: #0F172A; }
QPushButton { border-radius: 8px; padding: 8px 16px; font-weight: 600; }
QPushButton[outlined="true"] { background: #FFFFFF; color: #334155; border: 1px solid #CBD5E1; }
QPushButton[outlined="true"]:hover { background: #F8FAFC; }
QPushButton[primary="true"] { background: %accent%; color: #FFFFFF; border: none; }
QPushButton[primary="true"]:hover { background: %accentHover%; }
QPushButton[primary="true"]:disabled { background: #E2E8F0; color: #94A3B8; }
QToolButton { border: none; border-radius: 6px; padding: 4px; background: transparent; }
QToolButton:hover { background: #F1F5F9; }
QToolTip { color: #0F172A; background: #FFFFFF; border: 1px solid #E2E8F0; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
)");
    // lighter(112) makes the hover shade 12% brighter than the accent.
    sheet.replace(QStringLiteral("%accentHover%"), cssColor(accent.lighter(112)));
    sheet.replace(QStringLiteral("%accent%"), cssColor(accent));
    dialog->setStyleSheet(sheet);
    // With auto-fill on, the dialog's background is painted from the palette's Window colour set
    // below.
    dialog->setAutoFillBackground(true);
    QPalette palette = dialog->palette();
    // The palette repeats the sheet's white, ink and field colours for any painting that reads the
    // palette rather than the sheet.
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor::fromRgba(ink));
    palette.setColor(QPalette::Text, QColor::fromRgba(ink));
    palette.setColor(QPalette::Base, QColor(0xF8, 0xFA, 0xFC));
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::ButtonText, QColor::fromRgba(ink));
    dialog->setPalette(palette);
}

} // namespace markora::RecognitionDialogStyle
