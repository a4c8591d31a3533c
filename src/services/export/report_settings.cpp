#include "services/export/report_settings.h"

#include "common/preferences.h"

namespace markora {

namespace {

QString read(const char *key, const QString &fallback)
{
    const QString value =
        Preferences::instance().value(QString::fromLatin1(key)).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

void write(const char *key, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        Preferences::instance().remove(QString::fromLatin1(key));
    else
        Preferences::instance().setValue(QString::fromLatin1(key), trimmed);
}

} // namespace

QString ReportSettings::organization()
{
    return read(organizationKey, defaultOrganization());
}

QString ReportSettings::inspector()
{
    return read(inspectorKey, defaultInspector());
}

void ReportSettings::setOrganization(const QString &name)
{
    write(organizationKey, name);
}

void ReportSettings::setInspector(const QString &name)
{
    write(inspectorKey, name);
}

} // namespace markora
