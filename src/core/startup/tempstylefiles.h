#pragma once

namespace NYX {

// Removes style, shortcut and action files that earlier sessions left in the temporary folder. A stray
// "default_nyx4.4st" is also reported to the maker before it is removed.
void cleanupTempStyleFiles();

} // namespace NYX
