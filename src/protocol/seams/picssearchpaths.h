#pragma once

namespace NYX {

// Sets the search paths of the file-name prefix "pics": the working folder's "pics" folder and "images"
// folder (each only when it exists), then the paths registered for "pics" so far, then the resource
// folder ":/pics/"; no path twice. The screen controller's static setSearchPaths; thread-safe.
void registerPicsSearchPaths();

} // namespace NYX
