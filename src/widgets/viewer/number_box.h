#pragma once

#include "main/app_export.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace markora {

// An integer entry of the side panels: a label cell with the box's name, a minus button, a
// text field and a plus button. The buttons report the shown value − 2 and + 2 (whatever the
// box's unit); submitting the field reports its text as an integer, and text that is not one
// is ignored. The field follows the value when it changes from outside.
class MARKORA_APP_EXPORT NumberBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberBox)

public:
    static constexpr int buttonStep = 2;

    explicit NumberBox(const QString &label, QWidget *parent = nullptr);

    void setValue(int value);
    int value() const { return m_value; }
    QString label() const { return m_labelText; }

    QLineEdit *field() const { return m_field; }
    QToolButton *minusButton() const { return m_minus; }
    QToolButton *plusButton() const { return m_plus; }

    // The integer that a field's text stands for, if any.
    static std::optional<int> parse(const QString &text);

Q_SIGNALS:
    void valueEntered(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void submit();
    void applyTheme();

    QString m_labelText;
    int m_value = 0;
    QLabel *m_label = nullptr;
    QToolButton *m_minus = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_plus = nullptr;
};

} // namespace markora
