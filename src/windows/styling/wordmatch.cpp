/*
 * Finds a word in a text and checks the characters beside each hit; the public functions differ
 * only in which sides must be free. Matching is case-sensitive.
 */
#include "windows/styling/wordmatch.h"

namespace {

bool isWordChar(const QString &text, qsizetype index)
{
    return index >= 0 && index < text.size() && text.at(index).isLetterOrNumber();
}

bool containsBounded(const QString &text, QLatin1String word, bool checkStart, bool checkEnd)
{
    if (word.isEmpty())
        return false;
    // A blocked hit does not end the search: for "ok" in "book ok", index 2 fails and index 5
    // succeeds.
    for (qsizetype from = text.indexOf(word); from >= 0; from = text.indexOf(word, from + 1)) {
        const bool startFree = !checkStart || !isWordChar(text, from - 1);
        const bool endFree = !checkEnd || !isWordChar(text, from + word.size());
        if (startFree && endFree)
            return true;
    }
    return false;
}

} // namespace

bool containsWord(const QString &text, QLatin1String word)
{
    return containsBounded(text, word, true, true);
}

bool containsWordStart(const QString &text, QLatin1String stem)
{
    return containsBounded(text, stem, true, false);
}

bool containsSuffixedWord(const QString &text, QLatin1String suffixedWord)
{
    return containsBounded(text, suffixedWord, false, true);
}
