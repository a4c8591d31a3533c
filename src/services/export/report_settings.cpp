/*
 * Keeps the reports' organisation and inspector names in the application preferences, trimmed both
 * when stored and when read. It also records whether the user has been asked for them. write
 * removes the key for blank text, so read then returns "" again.
 */
#include "services/export/report_settings.h"

#include "common/preferences.h"

namespace markora {

namespace {

QString read(const char *key)
{
    return Preferences::instance().value(QString::fromLatin1(key)).toString().trimmed();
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
    return read(organizationKey);
}

QString ReportSettings::inspector()
{
    return read(inspectorKey);
}

void ReportSettings::setOrganization(const QString &name)
{
    write(organizationKey, name);
}

void ReportSettings::setInspector(const QString &name)
{
    write(inspectorKey, name);
}

bool ReportSettings::shouldAskForNames()
{
    if (!organization().isEmpty() && !inspector().isEmpty())
        return false;
    // Example: an organisation is stored, the inspector is empty, and the asked flag was never
    // stored. The absent value reads as false, so the function returns true and the user is asked.
    return !Preferences::instance().value(QString::fromLatin1(namesAskedKey)).toBool();
}

void ReportSettings::setNamesAsked()
{
    Preferences::instance().setValue(QString::fromLatin1(namesAskedKey), true);
}

} // namespace markora
