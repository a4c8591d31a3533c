#pragma once

#include <QString>

#include <stdexcept>

namespace markora {

// The one exception type services throw. what() carries the user-facing text (UTF-8), which
// the screen that started the work shows as the subtitle of its error toast.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace markora
