#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace markora {

// The key-value preferences store. Backed by an INI file in the per-user configuration
// folder, which QStandardPaths' test mode redirects, so tests never touch a real user's
// settings.
class Preferences final
{
public:
    static Preferences &instance();

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();

    QString filePath() const;

    // Drops the open settings object so the next access reads the file again (tests).
    void reset();

private:
    Preferences() = default;
    QSettings &settings() const;

    mutable std::unique_ptr<QSettings> m_settings;
};

} // namespace markora
