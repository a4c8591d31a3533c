#pragma once

#include <QString>

namespace markora {

// The recognition client. It holds the user's recognition key for the run.
class AiBalloonService final
{
public:
    static AiBalloonService &instance();

    // Keeps a non-empty key; an empty key leaves the previous one.
    void setApiKey(const QString &key);
    const QString &apiKey() const { return m_apiKey; }
    bool hasApiKey() const { return !m_apiKey.isEmpty(); }

private:
    QString m_apiKey;
};

} // namespace markora
