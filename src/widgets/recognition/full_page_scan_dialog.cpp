/*
 * Asks for the balloon number that a full-page scan starts from. The constructor builds the frame
 * and footer with MessageDialog helpers, then adds a digits-only field set to 1 with an arrow
 * drawn inside it and a note under it. startNumber() parses the field and falls back to 1 when the
 * text does not parse. showEvent selects the text, so typing replaces it.
 */
#include "widgets/recognition/full_page_scan_dialog.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/message_dialog.h"
#include "widgets/screen_fit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace markora {

FullPageScanDialog::FullPageScanDialog(QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("fullPageScanDialog"));
    setWindowTitle(QStringLiteral("Full Page Scan"));
    setModal(true);
    setMinimumWidth(400);
    const AppTheme &theme = ActiveTheme::instance().theme();

    QVBoxLayout *layout = MessageDialog::frame(
        this, QStringLiteral("document_scanner"), theme.primary, QStringLiteral("Full Page Scan"));
    layout->setSpacing(12);

    auto *label = new QLabel(QStringLiteral("Start ballooning from number:"));
    label->setFont(AppFonts::inter(13));
    layout->addWidget(label);
    m_field = new QLineEdit(QStringLiteral("1"));
    m_field->setObjectName(QStringLiteral("startNumberField"));
    m_field->setFont(AppFonts::inter(14, QFont::DemiBold));
    // Allows at most six digits with optional surrounding spaces, so any parsed value lies between
    // 0 and 999999 and fits in an int; the field may also be left empty.
    m_field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,6}\\s*")), m_field));
    // The arrow sits inside the field, after the number.
    auto *suffixRow = new QHBoxLayout(m_field);
    suffixRow->setContentsMargins(0, 0, 12, 0);
    suffixRow->addStretch(1);
    auto *suffix = new QLabel(QStringLiteral("→"));
    suffix->setObjectName(QStringLiteral("startNumberSuffix"));
    suffix->setFont(AppFonts::inter(14, QFont::DemiBold));
    suffixRow->addWidget(suffix);
    // The 24-pixel right margin keeps typed digits clear of the arrow, which sits 12 pixels in
    // from the right edge.
    m_field->setTextMargins(0, 0, 24, 0);
    label->setBuddy(m_field);
    layout->addWidget(m_field);

    auto *hint
        = new QLabel(QStringLiteral("Existing balloons on this page will keep their numbers."));
    hint->setObjectName(QStringLiteral("hintLabel"));
    QColor muted = theme.text;
    // The note uses the theme's text colour at 55% opacity.
    muted.setAlphaF(0.55f);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    hint->setFont(AppFonts::inter(12));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    QPushButton *start = MessageDialog::footer(this, layout, QStringLiteral("Cancel"),
        QStringLiteral("Start Scan"), QStringLiteral("startScanButton"));
    start->setIcon(MaterialIcon::icon(QStringLiteral("auto_awesome"), theme.onPrimary, 16));
}

// Parses text the field would accept, e.g. " 42 " gives 42; empty or blank text fails toInt and
// gives 1.
int FullPageScanDialog::startNumber(const QString &text)
{
    bool ok = false;
    const int start = text.trimmed().toInt(&ok);
    return ok ? start : 1;
}

int FullPageScanDialog::startNumber() const
{
    return startNumber(m_field->text());
}

// Focus and selection are applied on every show, so a reopened dialog again has the whole number
// selected.
void FullPageScanDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

} // namespace markora
