#include "host_window.h"

#include "host_platform.h"

#include "main/app_main.h"

#include <QTimer>
#include <QVBoxLayout>

namespace markora::host {

HostWindow::HostWindow(QStringList arguments)
    : m_arguments(std::move(arguments))
{
}

bool HostWindow::create(const QString &title, QPoint origin, QSize size)
{
    setWindowTitle(title);
    // Qt works in logical pixels and scales by the monitor's DPI itself.
    setGeometry(QRect(origin, size));

    m_content = markora::appMain(this, m_arguments);
    if (!m_content)
        return false;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);
    m_content->setFocus();

    QTimer::singleShot(0, this, &HostWindow::showAfterFirstFrame);
    return true;
}

void HostWindow::showAfterFirstFrame()
{
    // Render one frame offscreen first: styles are polished, fonts and the logo loaded, so the
    // window appears with its content already drawn.
    m_content->resize(size());
    (void)m_content->grab();
    showMaximized();
    followSystemTitleBarTheme(this);
    Q_EMIT firstFrameShown();
}

} // namespace markora::host
