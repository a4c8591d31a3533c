#pragma once

#include "main/app_export.h"

#include <QRgb>
#include <QString>

class QPushButton;
class QWidget;

namespace markora {

struct AppTheme;

// The look shared by the shape and position panels: small outlined buttons that light up in
// the accent while they stand for the current value, the sliders, captions and values.
class MARKORA_APP_EXPORT SidePanelStyle final
{
public:
    static constexpr QRgb accent = 0xFF0284C7;

    // The style sheet of a panel's content; children pick their part by property.
    static QString styleSheet(const AppTheme &theme);

    // Fills a panel with a vertically scrolling column and returns the column's widget, laid
    // out top to bottom with the panels' margins; what lies behind shows through.
    static QWidget *scrollingColumn(QWidget *panel);

    // A small button of the panels.
    static QPushButton *button(const QString &text, const QString &objectName);
    // Marks a button as standing for the current value (highlighted in the accent). The mark
    // follows the balloon, never the click, so a change that fails leaves no false mark.
    static void setCurrent(QPushButton *button, bool current);
    static bool isCurrent(const QPushButton *button);
};

} // namespace markora
