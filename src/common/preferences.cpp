/*
 * Keeps one QSettings object on an INI file in the per-user configuration folder. It is opened on
 * first access, after the folder is created. Every write or removal is synced at once, and reset()
 * drops the object so the next access reopens the file.
 */
#include "common/preferences.h"

#include <QDir>
#include <QStandardPaths>

namespace markora {

Preferences &Preferences::instance()
{
    static Preferences p;
    return p;
}

QString Preferences::filePath() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return dir + u"/preferences.ini";
}

QSettings &Preferences::settings() const
{
    if (!m_settings) {
        // The folder is created first so that the INI file can be written.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        m_settings = std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
    }
    return *m_settings;
}

QVariant Preferences::value(const QString &key, const QVariant &fallback) const
{
    return settings().value(key, fallback);
}

bool Preferences::contains(const QString &key) const
{
    return settings().contains(key);
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    settings().setValue(key, value);
    // Syncing after each write puts the value in the file straight away, not at some later point.
    settings().sync();
}

void Preferences::remove(const QString &key)
{
    settings().remove(key);
    settings().sync();
}

void Preferences::sync()
{
    if (m_settings)
        m_settings->sync();
}

void Preferences::reset()
{
    m_settings.reset();
}

} // namespace markora
