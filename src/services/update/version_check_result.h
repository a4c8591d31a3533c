#pragma once

#include <QString>

#include <optional>

namespace markora {

// Whether a check heard from the update site. One that had no site to ask, or got no readable
// answer, knows nothing of newer versions and must not say the program is up to date.
enum class UpdateCheckOutcome { answered, notConfigured, failed };

// The outcome of one update check.
struct VersionCheckResult
{
    UpdateCheckOutcome outcome = UpdateCheckOutcome::answered;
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
