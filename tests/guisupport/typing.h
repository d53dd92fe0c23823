#pragma once

#include <QString>

class QWidget;

// Types the text into the widget one character at a time, each as a key press and release carrying the
// character: letters and digits with their own key code, every other character with the code Qt gives a
// Latin-1 character (its upper-case code point), anything beyond Latin-1 as an unknown key.
void typeText(QWidget *widget, const QString &text);
