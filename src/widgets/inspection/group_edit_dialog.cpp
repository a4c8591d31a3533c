/*
 * Builds a modal form with four optional text fields and an exclusive row of class chips: "Keep"
 * first, then one chip per `Criticality` in `enumValues` order. Nothing is applied here.
 * `result()` reads the widgets into a `GroupEditResult`, turning blank fields into empty optionals
 * and the "Keep" chip into no criticality. `count` only feeds the title text.
 */
#include "widgets/inspection/group_edit_dialog.h"

#include "models/enum_names.h"
#include "services/inspection/inspection_colors.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/inspection/inspection_chip.h"
#include "widgets/material_icon.h"
#include "widgets/screen_fit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Text is trimmed first, so whitespace alone counts as blank and keeps the existing value. For
// example, "  OP-10 " gives "OP-10" and "   " gives none.
std::optional<QString> filled(const QLineEdit *field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

GroupEditDialog::GroupEditDialog(int count, QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(u"groupEditDialog"_s);
    // For example, a count of 3 gives "Group Edit — 3 balloon(s)" for both the window title and
    // the heading.
    const QString titleText = u"Group Edit — "_s + QString::number(count) + u" balloon(s)"_s;
    setWindowTitle(titleText);
    setModal(true);
    setMinimumWidth(460);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(u"edit_note"_s, 26, theme.primary, devicePixelRatioF()));
    header->addWidget(icon);
    auto *title = new QLabel(titleText);
    title->setObjectName(u"dialogTitle"_s);
    title->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(title, 1);
    layout->addLayout(header);
    auto *note
        = new QLabel(u"Only filled fields will be applied. Leave blank to keep existing values."_s);
    note->setObjectName(u"groupEditNote"_s);
    note->setWordWrap(true);
    note->setFont(AppFonts::inter(12));
    note->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.hintText)));
    layout->addWidget(note);

    // Adds a caption and a line edit below it. The caption is the edit's buddy and also its
    // accessible name.
    const auto field = [&](const QString &label, const QString &name) {
        auto *caption = new QLabel(label);
        caption->setFont(AppFonts::inter(12, QFont::DemiBold));
        layout->addSpacing(2);
        layout->addWidget(caption);
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setAccessibleName(label);
        caption->setBuddy(edit);
        edit->setPlaceholderText(u"leave blank to keep existing"_s);
        layout->addWidget(edit);
        return edit;
    };
    m_operation = field(u"Operation (e.g. OP-10)"_s, u"operationField"_s);
    m_method = field(u"Inspection Method"_s, u"methodField"_s);
    m_instrument = field(u"Instrument"_s, u"instrumentField"_s);
    m_frequency = field(u"Frequency"_s, u"frequencyField"_s);

    auto *classLabel = new QLabel(u"IC/L Class"_s);
    classLabel->setFont(AppFonts::inter(12, QFont::DemiBold));
    layout->addSpacing(4);
    layout->addWidget(classLabel);
    auto *chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(6);
    // The exclusive button group keeps exactly one chip checked, like radio buttons. It is
    // parented to the dialog, so it lives as long as the chips.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const auto addChip = [&](const QString &text, const QColor &color) {
        auto *chip = new InspectionChip(text);
        chip->setObjectName(u"critChip_"_s + text);
        chip->setCheckable(true);
        chip->setLook(InspectionChip::Look::tinted);
        chip->setTint(0.15);
        chip->setBorderWidth(1.5);
        chip->setAccent(color);
        chip->setPixelSize(12);
        group->addButton(chip);
        chipsRow->addWidget(chip);
        m_chips.append(chip);
    };
    // "Keep" must stay at index 0: `result()` maps chip `i` to criticality `i - 1`.
    addChip(u"Keep"_s, QColor::fromRgba(0xFF9E9E9E));
    for (const Criticality c : enumValues<Criticality>()) {
        QString name = enumName(c);
        // The first letter of the enum's name is upper-cased for the chip's text and object name.
        name[0] = name[0].toUpper();
        addChip(name, inspection::criticalityPaletteColor(c));
    }
    // Starting on "Keep" makes the default result leave every record's class unchanged.
    m_chips.first()->setChecked(true);
    chipsRow->addStretch(1);
    layout->addLayout(chipsRow);

    layout->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Cancel"_s);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setProperty("outlined", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto *apply = new QPushButton(u"Apply"_s);
    apply->setObjectName(u"applyButton"_s);
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
}

inspection::GroupEditResult GroupEditDialog::result() const
{
    inspection::GroupEditResult result {
        .operation = filled(m_operation),
        .method = filled(m_method),
        .instrument = filled(m_instrument),
        .frequency = filled(m_frequency),
    };
    // Lists the criticalities in the same `enumValues` order the chips were built in, so index `i
    // - 1` lines up with chip `i`.
    const QList<Criticality> values = [] {
        QList<Criticality> all;
        for (const Criticality c : enumValues<Criticality>())
            all.append(c);
        return all;
    }();
    // Starts at 1 to skip "Keep". With "Keep" checked, no later chip is checked and the
    // criticality stays empty. With chip 2 checked, it becomes `values.at(1)`.
    for (int i = 1; i < m_chips.size(); ++i) {
        if (m_chips.at(i)->isChecked())
            result.criticality = values.at(i - 1);
    }
    return result;
}

} // namespace markora
