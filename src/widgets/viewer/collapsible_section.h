#pragma once

#include "main/app_export.h"

#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace markora {

// A titled part of a side panel: a header with an icon, a title in capitals, an optional
// control at the right and a chevron; tapping the header or the chevron shows or hides the
// body, sliding over 200 ms. Every section starts open.
class MARKORA_APP_EXPORT CollapsibleSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollapsibleSection)

public:
    static constexpr int slideMs = 200;

    CollapsibleSection(const QString &icon, const QString &title, QWidget *parent = nullptr);

    // The section takes the body and the header control as children.
    void setBody(QWidget *body);
    void setHeaderControl(QWidget *control);
    QWidget *body() const { return m_body; }
    QWidget *header() const { return m_header; }
    QString title() const { return m_titleText; }

    bool isOpen() const { return m_open; }
    void setOpen(bool open, bool animated = true);
    void toggle() { setOpen(!m_open); }

Q_SIGNALS:
    void toggled(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTheme();
    int bodyHeight() const;

    QString m_icon;
    QString m_titleText;
    bool m_open = true;
    QWidget *m_header = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_controlSlot = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_clip = nullptr;
    QWidget *m_body = nullptr;
    QVariantAnimation *m_slide = nullptr;
};

} // namespace markora
