#pragma once

#include <QtGlobal>

namespace NYX {

// The client's version text: shown in the main window, sent to the server and carried by every incident.
inline constexpr char clientVersion[] = "5.1.166";

// The Qt version the program was compiled against.
inline constexpr char qtBuildVersion[] = QT_VERSION_STR;

} // namespace NYX
