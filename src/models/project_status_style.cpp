/*
 * Maps each of the four handled project statuses to its label, ARGB colour and icon name.
 */
#include "models/project_status_style.h"

namespace markora {

ProjectStatusStyle ProjectStatusStyle::of(ProjectStatus status)
{
    switch (status) {
    case ProjectStatus::inProgress:
        return {QStringLiteral("In Progress"), QColor::fromRgba(0xFFF59E0B),
            QStringLiteral("pending_actions")};
    case ProjectStatus::underReview:
        return {QStringLiteral("Under Review"), QColor::fromRgba(0xFF00BCD4),
            QStringLiteral("rate_review")};
    case ProjectStatus::approvedFai:
        return {QStringLiteral("Approved FAI"), QColor::fromRgba(0xFF10B981),
            QStringLiteral("verified")};
    case ProjectStatus::completed:
        return {
            QStringLiteral("Completed"), QColor::fromRgba(0xFF8B5CF6), QStringLiteral("task_alt")};
    }
    // Reached only for a value outside the cases, which gets an empty label, an invalid colour and
    // an empty icon name.
    return {};
}

} // namespace markora
