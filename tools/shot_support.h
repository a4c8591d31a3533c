#pragma once

#include "services/update/version_check_result.h"

#include <QPixmap>
#include <QString>

#include <QCoroTask>

#include <cstdio>

// What every screenshot tool needs: an update check that answers at once with nothing to do,
// and a save that says which file it could not write.
namespace markora::shots {

inline QCoro::Task<VersionCheckResult> noCheck()
{
    co_return VersionCheckResult {};
}

inline bool save(const QPixmap &pixmap, const QString &file)
{
    if (pixmap.save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

} // namespace markora::shots
