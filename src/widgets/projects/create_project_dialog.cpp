/*
 * Collects a new project's details in a modal form and hands the result to a caller-supplied
 * callback. Create runs submit, which refuses an empty or whitespace-only name. Otherwise submit
 * swaps the button label for a spinner, builds the Project through buildProject and passes it to
 * the callback before accepting the dialog. Typing into the name field hides the "Required"
 * message again.
 */
#include "widgets/projects/create_project_dialog.h"

#include "common/clock.h"
#include "models/project_status_style.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/progress_ring.h"
#include "widgets/screen_fit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace markora {

namespace {

// Stacks a caption above its editor and makes the caption the editor's buddy. The layout has no
// parent here and is adopted by whichever layout it is added to.
QVBoxLayout *field(const QString &label, QWidget *editor)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    auto *caption = new QLabel(label);
    caption->setFont(AppFonts::inter(12, QFont::DemiBold));
    caption->setBuddy(editor);
    // Read out without the mark that flags a required field.
    editor->setAccessibleName(QString(label).remove(QStringLiteral(" *")));
    column->addWidget(caption);
    column->addWidget(editor);
    return column;
}

} // namespace

CreateProjectDialog::CreateProjectDialog(Create create, QWidget *parent)
    : QDialog(parent)
    , m_create(std::move(create))
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("createProjectDialog"));
    setWindowTitle(QStringLiteral("New Project"));
    setMinimumWidth(440);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("New Project"));
    title->setFont(AppFonts::inter(18, QFont::Bold));
    layout->addWidget(title);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Bracket Assembly"));
    auto *nameColumn = field(QStringLiteral("Project Name *"), m_name);
    m_nameError = new QLabel(QStringLiteral("Required"));
    m_nameError->setObjectName(QStringLiteral("nameError"));
    m_nameError->setStyleSheet(AppFonts::scaledStyleSheet(
        QStringLiteral("color: %1; font-size: 11px;").arg(cssColor(theme.error))));
    // Hidden until submit finds the name empty; the textChanged connection at the end of the
    // constructor hides it again on the next edit.
    m_nameError->hide();
    nameColumn->addWidget(m_nameError);
    layout->addLayout(nameColumn);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_partNumber = new QLineEdit;
    m_partNumber->setObjectName(QStringLiteral("partNumberField"));
    m_partNumber->setPlaceholderText(QStringLiteral("e.g. BKT-2024-001"));
    m_revision = new QLineEdit(QStringLiteral("A"));
    m_revision->setObjectName(QStringLiteral("revisionField"));
    // Stretch factors 2 and 1 give the part number two thirds of the row and the revision one
    // third.
    row->addLayout(field(QStringLiteral("Part Number"), m_partNumber), 2);
    row->addLayout(field(QStringLiteral("Revision"), m_revision), 1);
    layout->addLayout(row);

    m_customer = new QLineEdit;
    m_customer->setObjectName(QStringLiteral("customerField"));
    layout->addLayout(field(QStringLiteral("Customer"), m_customer));

    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("statusField"));
    for (const ProjectStatus status : enumValues<ProjectStatus>()) {
        const ProjectStatusStyle style = ProjectStatusStyle::of(status);
        // Each item stores the status's int value as its data, which buildProject casts back to
        // ProjectStatus.
        m_status->addItem(
            MaterialIcon::icon(style.icon, style.color, 18), style.label, int(status));
    }
    // Selects by row, which matches the int value of inProgress as long as enumValues lists the
    // statuses in ascending order from zero.
    m_status->setCurrentIndex(int(ProjectStatus::inProgress));
    layout->addLayout(field(QStringLiteral("Status"), m_status));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("outlined", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_createButton = new QPushButton(QStringLiteral("Create"));
    m_createButton->setObjectName(QStringLiteral("createButton"));
    m_createButton->setDefault(true);
    m_createButton->setMinimumWidth(92);
    connect(m_createButton, &QPushButton::clicked, this, &CreateProjectDialog::submit);
    buttons->addWidget(cancel);
    buttons->addWidget(m_createButton);
    layout->addLayout(buttons);

    connect(m_name, &QLineEdit::textChanged, this, [this] { m_nameError->hide(); });
    m_name->setFocus();
}

Project CreateProjectDialog::buildProject() const
{
    // One clock reading feeds both timestamps, so a new project's createdAt and updatedAt are
    // equal.
    const QDateTime now = Clock::now();
    Project project;
    // A fresh random UUID on every call, so calling buildProject twice gives two different ids.
    project.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    project.name = m_name->text().trimmed();
    project.partNumber = m_partNumber->text().trimmed();
    project.revision = m_revision->text().trimmed();
    project.customer = m_customer->text().trimmed();
    project.status = static_cast<ProjectStatus>(m_status->currentData().toInt());
    project.createdAt = now;
    project.updatedAt = now;
    return project;
}

void CreateProjectDialog::submit()
{
    if (m_name->text().trimmed().isEmpty()) {
        m_nameError->show();
        m_name->setFocus();
        return;
    }
    // Disabling the button keeps a second click from creating the project twice while the callback
    // runs.
    m_createButton->setEnabled(false);
    m_createButton->setText(QString());
    auto *ring = new ProgressRing(16, m_createButton);
    // Centres the 16 px ring: on a 92×32 button it sits at (38, 8).
    ring->move((m_createButton->width() - 16) / 2, (m_createButton->height() - 16) / 2);
    ring->show();
    const Project project = buildProject();
    // The callback may be empty; then the dialog still accepts but nothing is passed on. It runs
    // synchronously, before accept closes the dialog.
    if (m_create)
        m_create(project);
    accept();
}

} // namespace markora
