#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace markora {

class Preferences;

// Which page, or which icon tile, each drawing card of one project shows. Every choice is
// written to the preferences at once (`thumb_page_<project>_<drawing>` and
// `thumb_icon_<project>_<drawing>`), so it survives a restart; changed() follows each change.
class ThumbnailChoices final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailChoices)

public:
    ThumbnailChoices(Preferences &preferences, QString projectId, QObject *parent = nullptr);

    static QString pageKey(const QString &projectId, const QString &drawingId);
    static QString iconKey(const QString &projectId, const QString &drawingId);

    QString projectId() const { return m_projectId; }

    // Reads the stored choices of these drawings; what was held before is dropped. Values that
    // are not a page or a known icon (a hand-edited or damaged setting) count as absent.
    void load(const QStringList &drawingIds);

    // The page a card shows, from 0; 0 when none was chosen.
    int page(const QString &drawingId) const { return m_pages.value(drawingId, 0); }
    std::optional<int> icon(const QString &drawingId) const;

    // Shows a page on the card and forgets its icon.
    void setPage(const QString &drawingId, int page);
    // Gives these drawings an icon tile, or takes it away with nothing.
    void setIcon(const QStringList &drawingIds, std::optional<int> icon);

Q_SIGNALS:
    void changed();

private:
    Preferences &m_preferences;
    const QString m_projectId;
    QHash<QString, int> m_pages;
    QHash<QString, int> m_icons;
};

} // namespace markora
