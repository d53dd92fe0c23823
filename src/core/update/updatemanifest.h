#pragma once

#include <QString>

namespace NYX {

// The file name under which the update manifest is fetched from the application server and from the web
// download folder.
inline QString updateManifestName()
{
    return QStringLiteral("nyx5update_win.xml");
}

} // namespace NYX
