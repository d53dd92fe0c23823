/*
 * Scans report markup from the end of a text towards its start. findLast() yields one placeholder
 * per call, so a caller can cut the text at the hit, keep the finished end apart and ask again.
 * withoutMarkers() calls lastMarker() until it finds nothing.
 */
#include "documents/report/placeholdertext.h"

namespace {

bool isCapital(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isNameCharacter(QChar c)
{
    return isCapital(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// The marker that ends last in the text: its start, or -1.
qsizetype lastMarker(const QString &text)
{
    // A marker is four characters long, so the scan starts at size - 4; a shorter text makes that
    // negative and skips the loop.
    for (qsizetype start = text.size() - 4; start >= 0; --start) {
        const QChar open = text.at(start);
        const QChar close = text.at(start + 3);
        const QChar level = text.at(start + 2);
        if (text.at(start + 1) != QLatin1Char('P') || level < QLatin1Char('1') || level > QLatin1Char('5'))
            continue;
        if ((open == QLatin1Char('[') && close == QLatin1Char('[')) ||
            (open == QLatin1Char(']') && close == QLatin1Char(']'))) {
            return start;
        }
    }
    return -1;
}

} // namespace

// For "@NAME: @P1_X!" the result is start 7 and length 5. Both outputs are left untouched when it
// returns false.
bool PlaceholderText::findLast(const QString &text, qsizetype *start, qsizetype *length)
{
    if (text.contains(QLatin1Char('\n')))
        return false;
    // lastIndexOf() reads a start of -1 as the last character, so a rejected "@" at position 0
    // must end the loop here; searching on from at - 1 would begin again at the end.
    for (qsizetype at = text.lastIndexOf(QLatin1Char('@')); at >= 0;
         at = at > 0 ? text.lastIndexOf(QLatin1Char('@'), at - 1) : -1) {
        if (at + 2 >= text.size() || !isCapital(text.at(at + 1)) || !isNameCharacter(text.at(at + 2)))
            continue;
        qsizetype end = at + 3;
        while (end < text.size() && isNameCharacter(text.at(end)))
            ++end;
        *start = at;
        *length = end - at;
        return true;
    }
    return false;
}

QString PlaceholderText::withoutMarkers(QString text)
{
    if (!text.contains(QLatin1Char('P')) || text.contains(QLatin1Char('\n')))
        return text;
    // In "[P1[P2[[" the hit is "[P2[" at 3; its removal leaves "[P1[", which the next search
    // finds.
    for (qsizetype at = lastMarker(text); at >= 0; at = lastMarker(text))
        text.remove(at, 4);
    return text;
}

const QString &PlaceholderText::startMarker(int level)
{
    static const QString markers[] = {QString(),
                                      QStringLiteral("[P1["),
                                      QStringLiteral("[P2["),
                                      QStringLiteral("[P3["),
                                      QStringLiteral("[P4["),
                                      QStringLiteral("[P5[")};
    return markers[level >= 1 && level <= 5 ? level : 0];
}

const QString &PlaceholderText::endMarker(int level)
{
    static const QString markers[] = {QString(),
                                      QStringLiteral("]P1]"),
                                      QStringLiteral("]P2]"),
                                      QStringLiteral("]P3]"),
                                      QStringLiteral("]P4]"),
                                      QStringLiteral("]P5]")};
    return markers[level >= 1 && level <= 5 ? level : 0];
}
