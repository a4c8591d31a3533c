/*
 * Asks the product web site whether a newer or mandatory version of the application exists.
 * checkVersion builds the manifest address from siteBaseUrl, lets UpdateAddress refuse it, fetches
 * it under a time-out and hands the body to parseManifest, which fills a VersionCheckResult and
 * compares versions with isOlder. Every path that ends without a parsed manifest returns
 * neutralResult instead, so a caller always gets a result and reads its outcome to tell why. The
 * network manager is made on first use and owned by the service.
 */
#include "services/update/version_enforcement_service.h"

#include "common/app_info.h"
#include "common/logging.h"
#include "common/preferences.h"
#include "common/timeline.h"
#include "services/update/update_address.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringList>

#include <QCoroNetworkReply>

#include <memory>

namespace markora {

namespace {

// A manifest field: missing or null gives the fallback, any other type fails the read.
std::optional<QString> textField(const QJsonObject &o, const QString &key, const QString &fallback)
{
    // Undefined covers a key absent from the object and null an explicit JSON null; both take the
    // fallback, so "version": null reads exactly like no version key.
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    // A number, bool or object in a text field makes the whole manifest unreadable rather than
    // being coerced: "version": 2 gives nullopt.
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

VersionEnforcementService &VersionEnforcementService::instance()
{
    // Built on the first call and shared by every later one.
    static VersionEnforcementService service;
    return service;
}

VersionEnforcementService::VersionEnforcementService() = default;

VersionEnforcementService::~VersionEnforcementService()
{
    // The manager exists only after a first network() call, so it may still be null here; deleting
    // null does nothing.
    delete m_network;
}

QNetworkAccessManager &VersionEnforcementService::network()
{
    // Created lazily, so no network manager exists until the first check.
    if (!m_network)
        m_network = new QNetworkAccessManager();
    return *m_network;
}

QString VersionEnforcementService::siteBaseUrl() const
{
    // An override wins even when it is an empty string, which then turns checks off with the
    // notConfigured outcome.
    QString base = m_baseOverride ? *m_baseOverride
                                  : Preferences::instance().value(siteBaseUrlKey()).toString();
    // Trailing slashes are stripped so the appended "/version.json" and "/download" never give a
    // double slash; a base ending in "//" loses both.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

VersionCheckResult VersionEnforcementService::neutralResult(UpdateCheckOutcome outcome) const
{
    VersionCheckResult r;
    r.outcome = outcome;
    // Reporting the running version as both latest and minimum keeps both isOlder comparisons
    // false, and the update flags keep their false defaults, so nothing is offered or forced.
    r.version = appVersion();
    r.minSupportedVersion = appVersion();
    const QString base = siteBaseUrl();
    // Without a base there is nowhere to download from, so the link stays empty.
    r.downloadUrl = base.isEmpty() ? QString() : base + u"/download";
    return r;
}

bool VersionEnforcementService::isOlder(const QString &a, const QString &b)
{
    try {
        const QStringList pa = a.split(u'.');
        const QStringList pb = b.split(u'.');
        for (int i = 0; i < 3; ++i) {
            // For example "1.2.3-rc" compares as 1.2.0, because the whole part "3-rc" does not
            // convert.
            const int va = i < pa.size() ? pa.at(i).toInt() : 0; // not a number counts as 0
            const int vb = i < pb.size() ? pb.at(i).toInt() : 0;
            if (va != vb)
                return va < vb;
        }
    } catch (...) {
    }
    // Equal versions give false, so an equal minimum forces nothing and an equal latest offers
    // nothing.
    return false;
}

std::optional<VersionCheckResult> VersionEnforcementService::parseManifest(
    const QByteArray &body) const
{
    QString text = QString::fromUtf8(body);
    // A leading byte-order mark is removed before the text is parsed as JSON.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON whose top level is an array or a plain value is not a manifest either.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();

    // Absent fields take defaults: with no version the manifest claims the running version, so no
    // update is offered; with no minimum it is "1.0.0".
    const auto version = textField(o, QStringLiteral("version"), appVersion());
    const auto minSupported
        = textField(o, QStringLiteral("min_supported_version"), QStringLiteral("1.0.0"));
    const auto downloadUrl = textField(
        o, QStringLiteral("downloadUrl"), QStringLiteral("/downloads/Markora_Setup.exe"));
    if (!version || !minSupported || !downloadUrl)
        return std::nullopt;
    // The default notes name the version, so they can only be built after version has been read
    // successfully.
    const auto releaseNotes = textField(o, QStringLiteral("release_notes"),
        QStringLiteral("A new version of Markora (") + *version
            + QStringLiteral(") is available."));
    if (!releaseNotes)
        return std::nullopt;

    const QJsonValue forceValue = o.value(QStringLiteral("force_update"));
    // force_update and message may be absent or null; a present value of the wrong type rejects
    // the whole manifest.
    if (!forceValue.isUndefined() && !forceValue.isNull() && !forceValue.isBool())
        return std::nullopt;
    const QJsonValue messageValue = o.value(QStringLiteral("message"));
    if (!messageValue.isUndefined() && !messageValue.isNull() && !messageValue.isString())
        return std::nullopt;

    VersionCheckResult r;
    r.version = *version;
    r.minSupportedVersion = *minSupported;
    // A downloadUrl beginning with "http" is kept as given; anything else is taken as a path on
    // the site and appended to the base, as the default path is.
    r.downloadUrl = downloadUrl->startsWith(u"http") ? *downloadUrl : siteBaseUrl() + *downloadUrl;
    r.releaseNotes = *releaseNotes;
    if (messageValue.isString())
        r.message = messageValue.toString();
    // Either the manifest's flag or a running version below the minimum forces the update: running
    // 1.1.0 against a minimum of 1.2.0 forces it even with force_update false or absent.
    r.forceUpdate = forceValue.toBool(false) || isOlder(appVersion(), r.minSupportedVersion);
    // Only a strictly newer listed version offers an update; a manifest listing an older one than
    // is running gives false.
    r.updateAvailable = isOlder(appVersion(), r.version);
    return r;
}

QCoro::Task<VersionCheckResult> VersionEnforcementService::checkVersion()
{
    const QString base = siteBaseUrl();
    // Kept apart from failed, so the caller can tell an unset site from one that did not answer.
    if (base.isEmpty())
        co_return neutralResult(UpdateCheckOutcome::notConfigured);

    const QUrl manifest(base + u"/version.json");
    if (!UpdateAddress::isTrusted(manifest)) {
        qCWarning(lcUpdate) << UpdateAddress::refusal(manifest);
        // The refused address is only logged; the result carries the failed outcome.
        co_return neutralResult();
    }
    QNetworkRequest request(manifest);
    // With this policy Qt holds every redirect until told to follow it, which lets guardRedirects
    // vet each hop before any is taken.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // deleteLater rather than delete, since the reply may still be inside its own signal handling
    // when the coroutine resumes; the deleter runs on every co_return below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        network().get(request), [](QNetworkReply *r) { r->deleteLater(); });
    UpdateAddress::guardRedirects(reply.get());
    // The whole answer must arrive within the time-out, however slowly it trickles in.
    Timeline::current().singleShot(
        int(m_timeout.count()), Qt::PreciseTimer, reply.get(), [r = reply.get()] { r->abort(); });
    // Resumes once the reply finishes, including after the timer's abort, which leaves an error so
    // a time-out is handled as a failed check.
    co_await reply.get();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status other than 200, or none at all, counts as failure even when Qt reports no network
    // error.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qCInfo(lcUpdate) << "version check failed:" << status << reply->errorString();
        co_return neutralResult();
    }
    const auto result = parseManifest(reply->readAll());
    // Malformed JSON and wrongly typed fields both end here with the failed outcome.
    if (!result) {
        qCInfo(lcUpdate) << "version manifest unreadable";
        co_return neutralResult();
    }
    co_return *result;
}

} // namespace markora
