#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace markora::host {

// The single top-level window. It holds no application logic: the application library
// builds its root widget inside it, and the window is shown only once that root has produced
// its first frame, so the user never sees an empty window.
class HostWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostWindow)

public:
    explicit HostWindow(QStringList arguments);

    // Creates the window at origin and size (logical pixels) and the application content in
    // it. Returns false when the content cannot be built.
    bool create(const QString &title, QPoint origin, QSize size);

    bool isContentReady() const { return m_content != nullptr; }

Q_SIGNALS:
    void firstFrameShown();

private:
    void showAfterFirstFrame();

    QStringList m_arguments;
    QWidget *m_content = nullptr;
};

} // namespace markora::host
