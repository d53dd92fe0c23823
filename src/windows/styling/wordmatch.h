#pragma once

#include <QString>

// Whole-word matching for the keyword tests of button styling. A word is a run of letters and digits;
// everything else (blanks, "_", "-", ".", "/") separates words.

// The word occurs in the text with no letter or digit directly before or after it.
bool containsWord(const QString &text, QLatin1String word);

// A word of the text begins with the stem ("auftr" in "Aufträge", but not "hr" in "Jahresabschluss").
bool containsWordStart(const QString &text, QLatin1String stem);

// The text (a separator followed by a word, such as "_gruen") occurs with no letter or digit directly
// after it.
bool containsSuffixedWord(const QString &text, QLatin1String suffixedWord);
