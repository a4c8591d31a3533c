#pragma once

#include <QString>

namespace markora {

// Who the reports name as the issuing organisation and as the inspector. Kept in the
// preferences so that each installation prints its own company instead of a fixed one; an
// untouched installation prints the original texts.
class ReportSettings final
{
public:
    static constexpr auto organizationKey = "report_organization_name";
    static constexpr auto inspectorKey = "report_inspector_name";

    static QString defaultOrganization() { return QStringLiteral("Corvel Engineering"); }
    static QString defaultInspector() { return QStringLiteral("Inspector"); }

    // The stored text, trimmed; the default when nothing usable is stored.
    static QString organization();
    static QString inspector();
    // A blank text removes the setting, so the default applies again.
    static void setOrganization(const QString &name);
    static void setInspector(const QString &name);
};

} // namespace markora
