#pragma once

#include "main/app_export.h"

#include <QWidget>

class QLabel;

namespace markora {

class ViewerIconButton;

// The pill at the bottom of the canvas that steps through the pages of a drawing with several
// pages. Pages are numbered from 0 in code and from 1 on screen.
class MARKORA_APP_EXPORT PageNavigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageNavigator)

public:
    static constexpr QRgb background = 0xF01A1A2E;

    explicit PageNavigator(QWidget *parent = nullptr);

    void setPage(int page, int pageCount);
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    // "Page 1 / 3"
    QString text() const;

Q_SIGNALS:
    void pageChosen(int page);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    int m_page = 0;
    int m_pageCount = 1;
    ViewerIconButton *m_previous = nullptr;
    ViewerIconButton *m_next = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace markora
