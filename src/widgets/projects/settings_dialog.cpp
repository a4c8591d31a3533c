/*
 * Builds the settings dialog: a header, a scrolling body with four action tiles, two report fields
 * and a box of recognition service addresses, and a Close button below the scroll. Clicking a tile
 * stores its Choice and accepts the dialog, while Close rejects it and leaves Choice::none. The
 * report fields save themselves when editing finishes and again when the dialog finishes. The
 * address box is saved only when the dialog finishes, through saveAddresses. ask() builds the
 * dialog, runs it modally and hands back the stored choice.
 */
#include "widgets/projects/settings_dialog.h"

#include "common/app_info.h"
#include "common/preferences.h"
#include "services/export/report_settings.h"
#include "services/recognition/ai_balloon_service.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/screen_fit.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace markora {

namespace {

// A button painted entirely by hand: the title lives in text(), and the icon name, colour and
// subtitle are kept in members for paintEvent.
class SettingsTile final : public QAbstractButton
{
public:
    SettingsTile(const QString &icon, const QColor &color, const QString &title,
        const QString &subtitle, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_color(color)
        , m_subtitle(subtitle)
    {
        // The title doubles as the accessible name, so screen readers hear the same words that are
        // painted.
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        // paintEvent's geometry assumes this height: the title band runs from top+10 to 32 and the
        // subtitle band from top+31 to 51, and the 38 px icon square is centred.
        setFixedHeight(62);
        setMinimumWidth(360);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = ActiveTheme::instance().theme();
        // Insetting by half a pixel puts the 1 px border on pixel centres, so the antialiased
        // outline stays sharp.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // On hover the tile takes the primary colour at 8% alpha. Otherwise it uses the background
        // colour, opaque in light themes and 60% opaque in dark ones.
        QColor fill = underMouse() ? theme.primary : theme.background;
        fill.setAlphaF(underMouse() ? 0.08f : (theme.isDark ? 0.6f : 1.0f));
        p.setPen(QPen(theme.border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 10, 10);
        // The icon square sits 12 px in from the left and is vertically centred; the icon itself
        // is inset 8 px on each side, which leaves 22 px.
        const QRectF tile(r.left() + 12, r.center().y() - 19, 38, 38);
        QColor tint = m_color;
        tint.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(tile, 9, 9);
        MaterialIcon::paint(p, m_icon, tile.adjusted(8, 8, -8, -8), m_color);
        p.setPen(theme.text);
        p.setFont(AppFonts::inter(14, QFont::DemiBold));
        // The text column starts 14 px after the icon square and is 110 px narrower than the tile.
        // At the minimum width the inset rect is 359 wide, so the text runs from x 64.5 to 313.5,
        // clear of the chevron, which starts at 325.5.
        p.drawText(QRectF(tile.right() + 14, r.top() + 10, r.width() - 110, 22),
            Qt::AlignLeft | Qt::AlignVCenter, text());
        QColor muted = theme.text;
        muted.setAlphaF(0.6f);
        p.setPen(muted);
        p.setFont(AppFonts::inter(11.5));
        p.drawText(QRectF(tile.right() + 14, r.top() + 31, r.width() - 110, 20),
            Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
        // The chevron is 22 px and ends 12 px short of the right edge, drawn in the same muted
        // colour as the subtitle.
        MaterialIcon::paint(p, QStringLiteral("chevron_right"),
            QRectF(r.right() - 34, r.center().y() - 11, 22, 22), muted);
    }

private:
    QString m_icon;
    QColor m_color;
    QString m_subtitle;
};

} // namespace

SettingsDialog::SettingsDialog(const QString &presetLabel, QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    const AppTheme &theme = ActiveTheme::instance().theme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 24, 18);
    outer->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(
        MaterialIcon::pixmap(QStringLiteral("settings"), 26, theme.primary, devicePixelRatioF()));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Settings"));
    title->setFont(AppFonts::inter(18, QFont::Bold));
    header->addWidget(title, 1);
    outer->addLayout(header);
    outer->addSpacing(6);
    // Between the title and Close everything scrolls where the screen is too short for it.
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Each row gives the choice reported, the icon name, an ARGB colour, the title, the subtitle
    // and the object name. The Theme Studio and Updates subtitles are built once here, so they
    // show presetLabel and the version as they stood at construction.
    const struct
    {
        Choice choice;
        const char *icon;
        QRgb color;
        QString title;
        QString subtitle;
        const char *name;
    } tiles[] = {
        {Choice::themeStudio, "palette", 0xFFF59E0B, QStringLiteral("Theme Studio"),
            QStringLiteral("Current: ") + presetLabel, "tile_theme"},
        {Choice::createBackup, "backup", 0xFF3B82F6, QStringLiteral("Create Backup"),
            QStringLiteral("Save DB + drawing files as a .mkbak archive"), "tile_backup"},
        {Choice::restoreBackup, "settings_backup_restore", 0xFFF97316,
            QStringLiteral("Restore Backup"),
            QStringLiteral("Open a .mkbak file and restore all data"), "tile_restore"},
        {Choice::checkForUpdates, "system_update", 0xFF10B981, QStringLiteral("Check for Updates"),
            QStringLiteral("Current: ") + appVersionLabel(), "tile_updates"},
    };
    // Tiles are added in table order, top to bottom.
    for (const auto &t : tiles) {
        auto *tile = new SettingsTile(
            QString::fromLatin1(t.icon), QColor::fromRgba(t.color), t.title, t.subtitle);
        tile->setObjectName(QString::fromLatin1(t.name));
        // The choice is captured by value, so each tile reports its own entry. m_choice is set
        // before accept() so that it is in place when exec() returns in ask().
        connect(tile, &QAbstractButton::clicked, this, [this, choice = t.choice] {
            m_choice = choice;
            accept();
        });
        layout->addWidget(tile);
    }
    // Who the reports name: the issuing organisation and the inspector the PDF studio starts
    // with. Saved as typed; a blank field prints as a blank.
    layout->addSpacing(8);
    auto *reportsTitle = new QLabel(QStringLiteral("Reports"));
    reportsTitle->setFont(AppFonts::inter(13, QFont::Bold));
    layout->addWidget(reportsTitle);
    auto *form = new QFormLayout;
    form->setContentsMargins(2, 0, 2, 0);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    // Makes one labelled line edit showing the stored value. save is a plain function pointer to
    // the matching ReportSettings setter.
    const auto field = [this, form](const QString &label, const QString &value,
                           const QString &placeholder, const char *name,
                           void (*save)(const QString &)) {
        auto *edit = new QLineEdit(value);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(label);
        edit->setPlaceholderText(placeholder);
        edit->setMinimumHeight(34);
        // The edit is saved both when editing finishes (Enter or focus leaving) and when the
        // dialog finishes. Text still being typed when a tile, Close or Escape ends the dialog is
        // therefore kept, untrimmed.
        connect(edit, &QLineEdit::editingFinished, this, [edit, save] { save(edit->text()); });
        connect(this, &QDialog::finished, edit, [edit, save] { save(edit->text()); });
        auto *caption = new QLabel(label);
        caption->setFont(AppFonts::inter(12.5));
        form->addRow(caption, edit);
    };
    field(QStringLiteral("Organization name"), ReportSettings::organization(),
        QStringLiteral("Printed on every report"), "organizationField",
        &ReportSettings::setOrganization);
    field(QStringLiteral("Inspector name"), ReportSettings::inspector(),
        QStringLiteral("Printed as the inspector"), "inspectorField",
        &ReportSettings::setInspector);
    layout->addLayout(form);
    layout->addSpacing(8);
    auto *servicesTitle = new QLabel(QStringLiteral("Recognition Service Addresses"));
    servicesTitle->setFont(AppFonts::inter(13, QFont::DemiBold));
    layout->addWidget(servicesTitle);
    // The box starts with the stored addresses as one text, one address per line, as saveAddresses
    // wrote them.
    m_addresses = new QPlainTextEdit(
        Preferences::instance().value(AiBalloonService::addressesKey()).toString());
    m_addresses->setObjectName(QStringLiteral("recognitionAddressesField"));
    m_addresses->setPlaceholderText(QStringLiteral("http://192.168.1.20:8080"));
    m_addresses->setFont(AppFonts::inter(12.5));
    // Tab moves on to the next widget instead of inserting a tab into an address.
    m_addresses->setTabChangesFocus(true);
    m_addresses->setFixedHeight(72);
    // The section title is tied to the box as its buddy label.
    servicesTitle->setBuddy(m_addresses);
    layout->addWidget(m_addresses);
    auto *servicesHint = new QLabel(QStringLiteral(
        "One address per line, tried in order after the built-in recognition. Leave empty to "
        "recognise on this computer only."));
    servicesHint->setObjectName(QStringLiteral("recognitionAddressesHint"));
    servicesHint->setWordWrap(true);
    servicesHint->setFont(AppFonts::inter(11.5));
    QColor muted = theme.text;
    muted.setAlphaF(0.6f);
    // Painted with the theme's text colour at 60% alpha, the same muted tone the tile subtitles
    // use.
    servicesHint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    layout->addWidget(servicesHint);
    // Whichever way the dialog closes, the addresses as typed are kept.
    connect(this, &QDialog::finished, this, &SettingsDialog::saveAddresses);

    // Only the body scrolls, and it takes all spare height. The header and Close stay visible on
    // short screens.
    outer->addWidget(ScreenFit::scrolling(body), 1);
    outer->addSpacing(6);
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty("outlined", true);
    // Close rejects, so ask() returns Choice::none. The finished handlers still run, so the typed
    // values are saved.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(close, 0, Qt::AlignRight);
}

// Each line is trimmed, which also drops a trailing carriage return, and blank lines are skipped.
// For example, "  a \n\n b" is stored as "a\nb".
void SettingsDialog::saveAddresses()
{
    QStringList lines;
    for (const QString &line : m_addresses->toPlainText().split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    Preferences &preferences = Preferences::instance();
    // With no addresses the key is removed rather than stored as an empty value.
    if (lines.isEmpty())
        preferences.remove(AiBalloonService::addressesKey());
    else
        preferences.setValue(AiBalloonService::addressesKey(), lines.join(u'\n'));
}

// The dialog lives on the stack for the duration of exec(). finished is emitted before exec()
// returns, so every field has been saved by the time the choice is read.
SettingsDialog::Choice SettingsDialog::ask(const QString &presetLabel, QWidget *parent)
{
    SettingsDialog dialog(presetLabel, parent);
    dialog.exec();
    return dialog.choice();
}

} // namespace markora
