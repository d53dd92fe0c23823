#pragma once

#include <QPalette>

// The application palettes of the two themes. Only the roles the client relies on are set; the others
// follow the platform.
QPalette darkPalette();
QPalette lightPalette();
