#pragma once

// The size factor of the client's push buttons: "Display/buttonScale" of the display settings (1.0 by
// default), read again only after the display settings changed. GUI thread only.
double buttonScale();

// The value times the button scale, rounded half away from zero.
int scaledByButtonScale(double value);

// The icon edge of a push button in pixels: 40 times the button scale.
int buttonIconSize();
