/*
 * A modal dialog that asks for the organisation and inspector names printed on reports. Its two
 * fields start from the stored settings. Only an accepted dialog writes them back. askOnce shows
 * the dialog only while the settings say the names are still to be asked.
 */
#include "widgets/export/report_names_dialog.h"

#include "services/export/report_settings.h"
#include "widgets/app_fonts.h"
#include "widgets/message_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

ReportNamesDialog::ReportNamesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"reportNamesDialog"_s);
    setWindowTitle(u"Names on the Reports"_s);
    setModal(true);
    QVBoxLayout *layout
        = MessageDialog::frame(this, u"badge"_s, QColor(), u"Names on the Reports"_s);
    auto *text = new QLabel(u"Every report names the organisation that issues it and the "
                            "inspector. Leave a field empty to print it empty; the names can "
                            "be changed later in Settings."_s);
    text->setWordWrap(true);
    text->setFont(AppFonts::inter(12.5));
    text->setMinimumWidth(420);
    layout->addWidget(text);
    auto *form = new QFormLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(8);
    // Each field uses its label as the accessible name and gets an object name, so it can be found
    // by name.
    const auto field = [form](const QString &label, const QString &value, const QString &name) {
        auto *edit = new QLineEdit(value);
        edit->setObjectName(name);
        edit->setAccessibleName(label);
        edit->setMinimumHeight(34);
        form->addRow(new QLabel(label), edit);
        return edit;
    };
    m_organization
        = field(u"Organization name"_s, ReportSettings::organization(), u"organizationField"_s);
    m_inspector = field(u"Inspector name"_s, ReportSettings::inspector(), u"inspectorField"_s);
    layout->addLayout(form);
    MessageDialog::footer(this, layout, u"Skip"_s, u"Save"_s, u"saveNamesButton"_s);
    // Only acceptance saves: Skip rejects the dialog and leaves the stored names as they were.
    connect(this, &QDialog::accepted, this, &ReportNamesDialog::save);
}

void ReportNamesDialog::save()
{
    ReportSettings::setOrganization(m_organization->text());
    ReportSettings::setInspector(m_inspector->text());
}

void ReportNamesDialog::askOnce(QWidget *parent)
{
    if (!ReportSettings::shouldAskForNames())
        return;
    // Marked first: a second export started while the question is open does not ask again.
    ReportSettings::setNamesAsked();
    // Blocks in its own event loop until the user answers; the answer is saved by the accepted
    // connection, not here.
    ReportNamesDialog dialog(parent);
    dialog.exec();
}

} // namespace markora
