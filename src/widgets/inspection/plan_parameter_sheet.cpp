/*
 * Builds a modal, read-only dialog that lists one balloon's inspection plan as label and value
 * pairs. lines() reads the balloon's record, or a default record when the balloon has none, and
 * turns each field into text. The constructor lays these pairs out in a two-column grid, under a
 * header with the number badge and the title. lines() is static, so the same pairs can be had
 * without building the dialog.
 */
#include "widgets/inspection/plan_parameter_sheet.h"

#include "models/enum_names.h"
#include "services/inspection/inspection_evaluation.h"
#include "services/inspection/inspection_table_rules.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/inspection/balloon_number_badge.h"
#include "widgets/screen_fit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// An absent optional becomes an empty QString, which the dialog shows as a dash.
QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

} // namespace

QList<QPair<QString, QString>> PlanParameterSheet::lines(const Balloon &balloon)
{
    // A balloon without a record is read through a default-constructed InspectionData, so every
    // line can still be built. has decides the two enum lines.
    const InspectionData r = balloon.inspectionData.value_or(InspectionData {});
    const bool has = balloon.inspectionData.has_value();
    // The order here is the order on screen. The constructor names the value labels value_0,
    // value_1 and so on in this order, so inserting a line shifts the names of the lines after it.
    // Without a record, IC/L Class and Status show the fixed texts MINOR and PENDING instead of
    // the default record's values. Places is empty when unset, not 0.
    return {
        {u"Operation"_s, text(r.operation)},
        {u"Characteristics"_s, text(r.featureDescription)},
        {u"Nominal"_s, text(r.nominalValue)},
        {u"Min (Lower)"_s, inspection::displayLower(r)},
        {u"Max (Upper)"_s, inspection::displayUpper(r)},
        {u"UOM"_s, text(r.uom)},
        {u"Measurement Type"_s, text(r.measurementType)},
        {u"Places"_s, r.places ? QString::number(*r.places) : QString()},
        {u"IC/L Class"_s, has ? enumName(r.criticality).toUpper() : u"MINOR"_s},
        {u"Inspection Method"_s, text(r.measurementMethod)},
        {u"Instrument"_s, text(r.instrument)},
        {u"Frequency"_s, text(r.frequency)},
        {u"GD&T Type"_s, r.gdtType ? enumName(*r.gdtType) : QString()},
        {u"Datum Reference"_s, text(r.datumReference)},
        {u"Spec Reference"_s, text(r.specificationReference)},
        {u"Status"_s, has ? enumName(r.status).toUpper() : u"PENDING"_s},
        {u"Notes"_s, text(r.notes)},
    };
}

PlanParameterSheet::PlanParameterSheet(const Balloon &balloon, QWidget *parent)
    : QDialog(parent)
{
    ScreenFit::install(this);
    setObjectName(u"planParameterSheet"_s);
    // The same title text is used for the window title and the header label.
    const QString titleText
        = u"Balloon "_s + QString::number(balloon.number) + u" — Plan Parameter"_s;
    setWindowTitle(titleText);
    setModal(true);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *badge = new QLabel;
    badge->setObjectName(u"numberBadge"_s);
    // The dialog's device pixel ratio is passed so the 30-pixel badge is drawn for the screen's
    // density.
    badge->setPixmap(balloonNumberBadge(balloon, 30, devicePixelRatioF()));
    header->addWidget(badge);
    auto *title = new QLabel(titleText);
    title->setObjectName(u"dialogTitle"_s);
    title->setFont(AppFonts::inter(16, QFont::Bold));
    // A stretch of 1 gives the title the spare width and keeps the badge at its own size.
    header->addWidget(title, 1);
    layout->addLayout(header);

    auto *list = new QWidget;
    list->setObjectName(u"planLines"_s);
    // With a fixed width and word-wrapped values, long text such as notes makes the dialog taller,
    // not wider.
    list->setFixedWidth(420);
    auto *grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(7);
    grid->setColumnMinimumWidth(0, 140);
    int row = 0;
    for (const auto &[label, value] : lines(balloon)) {
        auto *name = new QLabel(label);
        // The 140-pixel label width matches the column minimum set above, so every value starts at
        // the same x.
        name->setFixedWidth(140);
        name->setFont(AppFonts::inter(12, QFont::DemiBold));
        name->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.hintText)));
        grid->addWidget(name, row, 0, Qt::AlignTop);
        // An empty value shows a dash in normal weight and a fixed colour. A filled value uses
        // medium weight and the theme's text colour.
        auto *shown = new QLabel(value.isEmpty() ? u"—"_s : value);
        shown->setObjectName(u"value_"_s + QString::number(row));
        shown->setWordWrap(true);
        // Values can be selected with the mouse for copying, but not edited.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setFont(AppFonts::inter(12.5, value.isEmpty() ? QFont::Normal : QFont::Medium));
        shown->setStyleSheet(u"color: %1;"_s.arg(
            cssColor(value.isEmpty() ? QColor::fromRgba(0xFF9E9E9E) : theme.text)));
        grid->addWidget(shown, row, 1);
        ++row;
    }
    layout->addWidget(list);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(u"Close"_s);
    close->setObjectName(u"closeButton"_s);
    // As the default button, Close is pressed by Enter. It accepts the dialog, although nothing in
    // it can change.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

} // namespace markora
