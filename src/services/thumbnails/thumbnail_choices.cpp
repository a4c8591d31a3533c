/*
 * Keeps each drawing card's page or icon choice for one project, in two in-memory tables mirrored
 * into the preferences. load() refills both tables from the stored keys, and setPage() and
 * setIcon() change a table and its key together, then emit changed(). A page choice and an icon
 * choice exclude each other only through setPage(), which clears the icon.
 */
#include "services/thumbnails/thumbnail_choices.h"

#include "common/preferences.h"
#include "services/thumbnails/thumbnail_icon.h"

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Gives nothing for an absent key, and also for a stored value that toInt cannot read as a number,
// such as "abc".
std::optional<int> storedInt(const Preferences &preferences, const QString &key)
{
    if (!preferences.contains(key))
        return std::nullopt;
    bool ok = false;
    const int value = preferences.value(key).toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

ThumbnailChoices::ThumbnailChoices(Preferences &preferences, QString projectId, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_projectId(std::move(projectId))
{
}

QString ThumbnailChoices::pageKey(const QString &projectId, const QString &drawingId)
{
    return u"thumb_page_"_s + projectId + u'_' + drawingId;
}

QString ThumbnailChoices::iconKey(const QString &projectId, const QString &drawingId)
{
    return u"thumb_icon_"_s + projectId + u'_' + drawingId;
}

void ThumbnailChoices::load(const QStringList &drawingIds)
{
    m_pages.clear();
    m_icons.clear();
    // Only the listed ids are read, so choices stored for other drawings stay in the preferences
    // but are not held.
    for (const QString &id : drawingIds) {
        // A negative page counts as absent, so page() falls back to 0 for it.
        if (const auto page = storedInt(m_preferences, pageKey(m_projectId, id));
            page && *page >= 0)
            m_pages.insert(id, *page);
        // An index outside the icon table is dropped here, so icon() only ever returns an index
        // that ThumbnailIcon::at() can resolve.
        if (const auto icon = storedInt(m_preferences, iconKey(m_projectId, id));
            icon && ThumbnailIcon::isValidIndex(*icon))
            m_icons.insert(id, *icon);
    }
    Q_EMIT changed();
}

std::optional<int> ThumbnailChoices::icon(const QString &drawingId) const
{
    const auto it = m_icons.constFind(drawingId);
    return it == m_icons.constEnd() ? std::nullopt : std::optional(*it);
}

void ThumbnailChoices::setPage(const QString &drawingId, int page)
{
    // The page is stored as given, without the check load() applies.
    m_pages.insert(drawingId, page);
    m_icons.remove(drawingId);
    m_preferences.setValue(pageKey(m_projectId, drawingId), page);
    m_preferences.remove(iconKey(m_projectId, drawingId));
    Q_EMIT changed();
}

// One changed() covers the whole list, even when it is empty.
void ThumbnailChoices::setIcon(const QStringList &drawingIds, std::optional<int> icon)
{
    for (const QString &id : drawingIds) {
        if (icon) {
            m_icons.insert(id, *icon);
            m_preferences.setValue(iconKey(m_projectId, id), *icon);
        } else {
            m_icons.remove(id);
            m_preferences.remove(iconKey(m_projectId, id));
        }
    }
    Q_EMIT changed();
}

} // namespace markora
