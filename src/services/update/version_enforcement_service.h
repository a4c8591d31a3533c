#pragma once

#include "services/update/version_check_result.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>

class QNetworkAccessManager;

namespace markora {

// Compares the application's version with the manifest the product web site publishes.
class VersionEnforcementService final
{
public:
    // Preference key of the product web site's base address; empty means no update checks.
    static QString siteBaseUrlKey() { return QStringLiteral("update_site_base_url"); }

    static VersionEnforcementService &instance();

    VersionEnforcementService();
    ~VersionEnforcementService();
    VersionEnforcementService(const VersionEnforcementService &) = delete;
    VersionEnforcementService &operator=(const VersionEnforcementService &) = delete;

    // Never fails: every failure gives the neutral result.
    QCoro::Task<VersionCheckResult> checkVersion();

    // The base address in use: the override when set, else the stored preference.
    QString siteBaseUrl() const;
    void setSiteBaseUrlOverride(const QString &url) { m_baseOverride = url; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // The result that neither forces nor offers an update, with why no answer came.
    VersionCheckResult neutralResult(UpdateCheckOutcome outcome = UpdateCheckOutcome::failed) const;

    // Reads a manifest body; nullopt when it is not a manifest.
    std::optional<VersionCheckResult> parseManifest(const QByteArray &body) const;

    // True when version a is older than b, comparing the first three dotted parts.
    static bool isOlder(const QString &a, const QString &b);

private:
    QNetworkAccessManager &network();

    QNetworkAccessManager *m_network = nullptr;
    std::optional<QString> m_baseOverride;
    std::chrono::milliseconds m_timeout {5000};
};

} // namespace markora
