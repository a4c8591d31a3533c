#pragma once

#include <QString>

namespace markora {

// Who the reports name as the issuing organisation and as the inspector. Kept in the
// preferences so that each installation prints its own names; nothing is made up for an
// untouched installation, whose reports leave both fields empty.
class ReportSettings final
{
public:
    static constexpr auto organizationKey = "report_organization_name";
    static constexpr auto inspectorKey = "report_inspector_name";
    // Set once the first export has asked for the two names, whatever the answer.
    static constexpr auto namesAskedKey = "report_names_asked";

    // The stored text, trimmed; "" when nothing is stored.
    static QString organization();
    static QString inspector();
    // A blank text removes the setting.
    static void setOrganization(const QString &name);
    static void setInspector(const QString &name);

    // True until the user has been asked for the names once, unless both are already set.
    static bool shouldAskForNames();
    static void setNamesAsked();
};

} // namespace markora
