#pragma once

#include <QRgb>
#include <QWidget>

namespace markora {

class AppLogoLoader;

// Covers the canvas while a page is being rendered: a dark veil with the logo loader and
// "Rendering Blueprint CAD Page...". It takes the pointer, so nothing is placed on a page the
// user cannot see yet.
class RenderingCover final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenderingCover)

public:
    static constexpr QRgb veil = 0xFF070F1E;
    static constexpr double veilOpacity = 0.85;
    static QString message() { return QStringLiteral("Rendering Blueprint CAD Page..."); }

    explicit RenderingCover(QWidget *parent = nullptr);

    AppLogoLoader *loader() const { return m_loader; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppLogoLoader *m_loader = nullptr;
};

} // namespace markora
