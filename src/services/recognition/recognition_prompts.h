#pragma once

#include <QString>

// The four prompts the client sends to the recognition service's vision model.
namespace markora::RecognitionPrompts {

QString region();
QString precision();
QString retry();
QString symbol();

} // namespace markora::RecognitionPrompts
