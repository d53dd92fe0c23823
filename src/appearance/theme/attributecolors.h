#pragma once

#include <QColor>
#include <QString>

// The eight 4GL colour names of field, cell and row attributes (black, red, green, yellow, blue,
// magenta, cyan, white) turned into readable colours of the theme in force. Any other name is read as a
// Qt colour name or hex notation. GUI thread only.

// The text colour of a colour name: the themed colour of a 4GL name, the parsed colour of any other
// name; invalid for an empty name, "transparent" and a name that is no colour. Not cached.
QColor attributeColorForName(const QString &name);

// attributeColorForName through a cache keyed by the name exactly as passed.
QColor attributeForegroundColor(const QString &name);

// The background of a colour name: its text colour blended at 22 % over the theme's window grey
// (#333333 dark, white light); fully transparent when there is no text colour. Not cached.
QColor blendAttributeBackground(const QString &name);

// blendAttributeBackground through a cache keyed by the name exactly as passed.
QColor attributeBackgroundColor(const QString &name);

// The text colour of a coloured cell while it is selected: the text colour raised to a minimum HSL
// lightness (200 for blue, else 170); white for no colour and for colours without hue.
QColor attributeSelectionTextColor(const QString &name);

// Empties both caches; setThemeDarkFlag calls it on every theme application.
void clearAttributeColorCaches();
