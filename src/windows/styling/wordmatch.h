#pragma once

#include <QString>

// Whole-word matching for the keyword tests of button styling. A word is a run of letters and digits;
// everything else (blanks, "_", "-", ".", "/") separates words.

// The word occurs in the text with no letter or digit directly before or after it.
bool containsWord(const QString &text, QLatin1String word);

// The text (a separator followed by a word, such as "_gruen") occurs with no letter or digit directly
// after it.
bool containsSuffixedWord(const QString &text, QLatin1String suffixedWord);
