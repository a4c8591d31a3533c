#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace markora {

// The one guard around a screen action: a failure (markora::Error or any other exception)
// ends in the error toast with the given title and the error's text, and never escapes, so a
// failed operation never takes the application down. Returns whether the work completed.
//
//     guarded(this, QStringLiteral("Import Failed"), [&] { ... });
bool guarded(QWidget *context, const QString &failureTitle, const std::function<void()> &work);

// The title of every viewer and list action that has no title of its own.
inline QString operationFailedTitle()
{
    return QStringLiteral("Operation Failed");
}

} // namespace markora
