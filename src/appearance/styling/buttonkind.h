#pragma once

#include <QColor>
#include <QString>

// The role of a push button for styling. Passed around as an int; the editor icons also take Gold.
enum ButtonKind : int {
    ConfirmButton = 0,
    CancelButton = 1,
    NeutralButton = 2,
    GoldButton = 3,
};

// The kind of a button from its caption and icon name, both compared in lower case: cancel captions and
// icons first, then confirm ones, else neutral. Keywords that a name must contain count only as whole
// words (letters and digits bounded by anything else), so "exit" does not match "exitus".
int buttonKindForName(const QString &caption, const QString &iconName);

// The colour of the business module a caption or icon name speaks of ("Buchhaltung" is finance,
// "Auftrag erfassen" sales); invalid when no keyword occurs as a whole word of caption and icon name.
QColor moduleColorForText(const QString &caption, const QString &iconName);

// The kind's accent colour as "#rrggbb": confirm, cancel, else neutral.
QString buttonKindColorName(int kind);

// The colour's name when it is valid, else the kind's accent colour.
QString buttonColorName(int kind, const QColor &color);
