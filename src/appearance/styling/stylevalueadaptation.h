#pragma once

#include <QString>

// The server's style documents and the built-in default style are written for the light look. This
// rewrites one declaration value for the theme in force (the dark flag), so that the same documents
// serve the dark theme: white backgrounds turn dark grey, black and blue text light, focused inputs
// gold, table selections gold, the two background pictures are dropped. Selector, property and value
// are compared in lower case; a value no rule knows comes back as written. GUI thread.
QString adaptStyleValueToTheme(const QString &selector, const QString &property, const QString &value);
