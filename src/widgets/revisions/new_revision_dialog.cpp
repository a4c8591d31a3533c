/*
 * A modal form for one revision entry: rev and author side by side, then description, then a date
 * picker. ask runs it with exec and, only when Add accepted it, reads entry. entry trims the texts
 * and takes the date held in m_date. m_date starts at Clock::now(), and a picked date replaces it
 * at midnight of that day.
 */
#include "widgets/revisions/new_revision_dialog.h"

#include "common/clock.h"
#include "widgets/app_fonts.h"
#include "widgets/screen_fit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace markora {

namespace {

// Returns a new layout that the caller adds and so takes over. The bold caption is set as the
// editor's buddy.
QVBoxLayout *field(const QString &label, QWidget *editor)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    auto *caption = new QLabel(label);
    caption->setFont(AppFonts::inter(12, QFont::DemiBold));
    caption->setBuddy(editor);
    column->addWidget(caption);
    column->addWidget(editor);
    return column;
}

} // namespace

NewRevisionDialog::NewRevisionDialog(QWidget *parent)
    : QDialog(parent)
    , m_date(Clock::now())
{
    ScreenFit::install(this);
    setObjectName(QStringLiteral("newRevisionDialog"));
    setWindowTitle(QStringLiteral("New Revision"));
    setModal(true);
    setMinimumWidth(420);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("New Revision"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(AppFonts::inter(18, QFont::Bold));
    layout->addWidget(title);

    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    m_rev = new QLineEdit;
    m_rev->setObjectName(QStringLiteral("revField"));
    // The placeholder only hints at a format; an empty field still gives an empty rev.
    m_rev->setPlaceholderText(QStringLiteral("005"));
    m_rev->setFixedWidth(80);
    m_author = new QLineEdit;
    m_author->setObjectName(QStringLiteral("authorField"));
    first->addLayout(field(QStringLiteral("Rev"), m_rev));
    first->addLayout(field(QStringLiteral("Author"), m_author), 1);
    layout->addLayout(first);

    m_description = new QLineEdit;
    m_description->setObjectName(QStringLiteral("descriptionField"));
    layout->addLayout(field(QStringLiteral("Description"), m_description));

    m_dateEdit = new QDateEdit;
    m_dateEdit->setObjectName(QStringLiteral("dateField"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Dates before 2000-01-01 or after 2100-01-01 cannot be picked. The range is set before the
    // date, so the clock's date is checked against it.
    m_dateEdit->setDateRange(minimumDate(), maximumDate());
    // setDate runs before dateChanged is connected, so m_date keeps the clock's time of day until
    // the user picks a date.
    m_dateEdit->setDate(m_date.date());
    connect(m_dateEdit, &QDateEdit::dateChanged, this,
        [this](QDate date) { m_date = QDateTime(date, QTime(0, 0)); });
    layout->addLayout(field(QStringLiteral("Date"), m_dateEdit));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("outlined", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("addButton"));
    // Add is the default button, so Enter in a field accepts the dialog.
    add->setDefault(true);
    add->setMinimumWidth(80);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    layout->addLayout(buttons);

    m_rev->setFocus();
}

RevisionEntry NewRevisionDialog::entry() const
{
    // Only the texts are trimmed; the date is passed on as stored.
    return RevisionEntry {
        .rev = m_rev->text().trimmed(),
        .description = m_description->text().trimmed(),
        .date = m_date,
        .author = m_author->text().trimmed(),
    };
}

std::optional<RevisionEntry> NewRevisionDialog::ask(QWidget *parent)
{
    NewRevisionDialog dialog(parent);
    // exec blocks in a nested event loop. Cancel, Escape or closing the window return Rejected,
    // which gives nothing.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog still lives here, so its fields are read before it goes out of scope.
    return dialog.entry();
}

} // namespace markora
