#pragma once

#include <QJsonObject>

// The 16 colours the assistant page paints with, "#rrggbb" each, for the theme in force. GUI thread.
namespace NYX::Ai {

QJsonObject assistantPageColours();

} // namespace NYX::Ai
