#pragma once

#include "main/app_export.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace markora {

// The animated busy indicator: a logo mark drawn in code with a sweeping beam, a scan line,
// corner brackets and a faint grid, pulsing on three clocks, and an optional message pill.
class MARKORA_APP_EXPORT AppLogoLoader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppLogoLoader)

public:
    explicit AppLogoLoader(int size = 80, const QString &message = {}, QWidget *parent = nullptr);

    int logoSize() const { return m_size; }
    QString message() const { return m_message; }

    void setAnimationTime(qint64 ms);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qint64 now() const;

    int m_size;
    QString m_message;
    QElapsedTimer m_clock;
    qint64 m_frozenAt = -1;
    QTimer m_frameTimer;
};

} // namespace markora
