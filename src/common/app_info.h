#pragma once

#include <QString>

namespace markora {

// The application's own version, as the update check compares it and the texts show it.
inline QString appVersion()
{
    return QStringLiteral(MARKORA_VERSION);
}

inline QString appVersionLabel()
{
    return u'v' + appVersion();
}

} // namespace markora
