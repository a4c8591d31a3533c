/*
 * Shows a modal calendar dialog and returns the chosen date, or nothing when it is cancelled or
 * closed.
 */
#include "widgets/inspection/date_picker.h"

#include "widgets/screen_fit.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace markora {

std::optional<QDate> pickDate(QWidget *parent, const QDate &initial)
{
    QDialog dialog(parent);
    ScreenFit::install(&dialog);
    dialog.setObjectName(QStringLiteral("datePickerDialog"));
    dialog.setWindowTitle(QStringLiteral("Select date"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(14, 14, 14, 12);
    auto *calendar = new QCalendarWidget;
    calendar->setMinimumDate(QDate(2000, 1, 1));
    calendar->setMaximumDate(QDate(2100, 1, 1));
    // An invalid `initial`, such as a default-constructed `QDate`, opens the calendar on today.
    calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setProperty("outlined", true);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Activating a day, by double-click or Enter, accepts at once without pressing OK.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    // `exec` blocks until the dialog closes. Any result other than `Accepted`, including closing
    // the window, yields no date.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace markora
