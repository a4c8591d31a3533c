#pragma once

#include <QString>

#include <optional>

namespace markora {

// The outcome of one update check.
struct VersionCheckResult
{
    bool forceUpdate = false;
    bool updateAvailable = false;
    QString version;
    QString minSupportedVersion;
    QString downloadUrl;
    QString releaseNotes;
    std::optional<QString> message;

    bool operator==(const VersionCheckResult &) const = default;
};

} // namespace markora
