/*
 * Shows a form for changing one detected feature's description, nominal value, tolerances and
 * criticality, and returns the edited copy through feature(). The constructor keeps a copy of the
 * feature, fills four line edits from its optional texts and a combo box holding four criticality
 * values, and places each one under a caption. Save accepts and Cancel rejects. The caller reads
 * feature() afterwards, which merges the trimmed texts and any chosen criticality into the kept
 * copy, so values the form does not show pass through unchanged.
 */
#include "widgets/recognition/feature_edit_dialog.h"

#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/recognition/recognition_dialog_style.h"
#include "widgets/screen_fit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace markora {

namespace {

// Stacks a caption above the field and returns the unparented box; a layout takes ownership once
// the box is added. The caption becomes the field's buddy and accessible name, so assistive tools
// announce the field by its caption.
QWidget *labelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto *caption = new QLabel(label);
    caption->setFont(AppFonts::inter(12, QFont::DemiBold));
    caption->setProperty("role", QStringLiteral("muted"));
    column->addWidget(caption);
    column->addWidget(field);
    caption->setBuddy(field);
    field->setAccessibleName(label);
    return box;
}

// An absent value gives an empty field, so the hint shows instead; e.g. a feature with no nominal
// value shows "e.g. 290.00" greyed out.
QLineEdit *field(const QString &name, const std::optional<QString> &text, const QString &hint)
{
    auto *edit = new QLineEdit(text.value_or(QString()));
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setFont(AppFonts::inter(13));
    return edit;
}

} // namespace

FeatureEditDialog::FeatureEditDialog(const DetectedFeature &feature, int position, QWidget *parent)
    : QDialog(parent)
    , m_feature(feature)
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("featureEditDialog"));
    // The position is shown as given, so position 3 gives "Edit Feature #3" both here and in the
    // header.
    setWindowTitle(QStringLiteral("Edit Feature #") + QString::number(position));
    setModal(true);
    setMaximumWidth(440);
    setMinimumWidth(400);
    RecognitionDialogStyle::apply(this, QColor::fromRgba(RecognitionDialogStyle::purple));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("edit"), 22,
        QColor::fromRgba(RecognitionDialogStyle::purple), devicePixelRatioF()));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Edit Feature #") + QString::number(position));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(AppFonts::inter(17, QFont::Bold));
    header->addWidget(title, 1);
    layout->addLayout(header);

    m_description = field(QStringLiteral("descriptionField"), feature.featureDescription,
        QStringLiteral("e.g. 290.00 0.15"));
    m_nominal = field(
        QStringLiteral("nominalField"), feature.nominalValue, QStringLiteral("e.g. 290.00"));
    m_plus
        = field(QStringLiteral("plusField"), feature.tolerancePlus, QStringLiteral("e.g. +0.15"));
    m_minus
        = field(QStringLiteral("minusField"), feature.toleranceMinus, QStringLiteral("e.g. -0.15"));
    m_criticality = new QComboBox;
    m_criticality->setObjectName(QStringLiteral("criticalityField"));
    m_criticality->setFont(AppFonts::inter(13));
    // Each entry's item data holds the stored criticality string, and findData and feature() read
    // that data rather than the display text.
    m_criticality->addItem(QStringLiteral("Minor (MIN)"), QStringLiteral("minor"));
    m_criticality->addItem(QStringLiteral("Major (MAJ)"), QStringLiteral("major"));
    m_criticality->addItem(QStringLiteral("Critical (CRIT)"), QStringLiteral("critical"));
    m_criticality->addItem(QStringLiteral("Info"), QStringLiteral("informational"));
    // A criticality the list does not know shows no choice, and stays unless one is picked.
    m_criticality->setCurrentIndex(m_criticality->findData(feature.criticality));

    layout->addWidget(labelled(QStringLiteral("Callout Description"), m_description));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    grid->addWidget(labelled(QStringLiteral("Nominal Value"), m_nominal), 0, 0);
    grid->addWidget(labelled(QStringLiteral("Criticality"), m_criticality), 0, 1);
    grid->addWidget(labelled(QStringLiteral("Tolerance (+)"), m_plus), 1, 0);
    grid->addWidget(labelled(QStringLiteral("Tolerance (-)"), m_minus), 1, 1);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("outlined", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto *save = new QPushButton(QStringLiteral("Save Changes"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("primary", true);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Focus starts on the description, so typing edits it straight away.
    m_description->setFocus();
}

DetectedFeature FeatureEditDialog::feature() const
{
    // Every text is trimmed before it is stored, so "  290.00 " comes back as "290.00".
    DetectedFeature edited = m_feature.copyWith({
        .featureDescription = m_description->text().trimmed(),
        .nominalValue = m_nominal->text().trimmed(),
        .toleranceMinus = m_minus->text().trimmed(),
        .tolerancePlus = m_plus->text().trimmed(),
    });
    // Index -1 means the feature's unknown criticality was never replaced, so the copy keeps the
    // value it was given.
    if (m_criticality->currentIndex() >= 0)
        edited = edited.copyWith({.criticality = m_criticality->currentData().toString()});
    return edited;
}

} // namespace markora
