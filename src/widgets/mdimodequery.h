#pragma once

#include <functional>

// Whether program windows go into module containers (MDI mode). The container manager holds the mode;
// it installs its answer here when it is created, and until then the mode reads as off. GUI thread.
bool mdiModeEnabled();
void setMdiModeQuery(std::function<bool()> query);
