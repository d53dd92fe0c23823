#pragma once

// The process-wide dark flag: true while the dark theme is in force. Every colour role reads it at each
// call. False until the theme manager first applies a theme. GUI thread only.
bool themeIsDark();

// Sets the dark flag and empties the attribute colour caches, so that no cached colour outlives a theme
// change.
void setThemeDarkFlag(bool dark);
