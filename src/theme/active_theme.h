#pragma once

#include "theme/app_theme.h"

#include <QObject>

namespace markora {

// The theme the running application is drawn in. Custom-painted widgets read their colours
// here and repaint on changed().
class ActiveTheme final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActiveTheme)

public:
    static ActiveTheme &instance();

    const AppTheme &theme() const { return m_theme; }
    void setTheme(const AppTheme &theme);

Q_SIGNALS:
    void changed();

private:
    ActiveTheme();
    AppTheme m_theme;
};

} // namespace markora
