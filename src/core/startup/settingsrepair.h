#pragma once

namespace NYX {

// Start step: cleans settings.ini of corrupt content (sanitizeIniContent) and rewrites it when anything
// was removed. A file that cannot be read is left alone; a failed rewrite leaves it as it was.
void repairSettingsIni();

} // namespace NYX
