#pragma once

#include "main/app_export.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace markora {

// One switch row of the layers panel: an icon in the row's colour while on (grey while off),
// a title and a switch. The whole row is the hit area. It shows the state it is given and
// only reports clicks, so it never disagrees with the state it stands for.
class MARKORA_APP_EXPORT LayerSwitchRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayerSwitchRow)

public:
    LayerSwitchRow(
        const QString &icon, const QString &title, const QColor &color, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }
    QString title() const { return m_title; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_title;
    QColor m_color;
    bool m_on = true;
};

} // namespace markora
