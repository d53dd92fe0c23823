/*
 * Turns clipboard text into rows of cells in one pass and reduces headers and numbers to keys that
 * can be compared as plain strings. The functions keep no state between calls and do not depend on
 * each other.
 */
#include "widgets/table/clipboardgrid.h"

#include <QRegularExpression>

#include <algorithm>

#include <limits>

namespace ClipboardGrid {

QList<QStringList> parse(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool collected = false; // something belongs to the current cell
    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        collected = false;
    };
    const auto endRow = [&] {
        endCell();
        rows.append(row);
        row.clear();
    };
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        // A quote opens quoting only as the first thing in a cell, so 5" stays as typed. Text
        // after the closing quote is appended: "a"b gives ab.
        if (c == QLatin1Char('"') && !collected) {
            collected = true;
            // Stops on the closing quote, which the outer loop then steps over. Without one, the
            // rest of the text belongs to the cell.
            for (++i; i < length; ++i) {
                if (text.at(i) != QLatin1Char('"')) {
                    cell.append(text.at(i));
                } else if (i + 1 < length && text.at(i + 1) == QLatin1Char('"')) {
                    cell.append(QLatin1Char('"'));
                    ++i;
                } else {
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char('\t')) {
            endCell();
        } else if (c == QLatin1Char('\n')) {
            endRow();
        } else if (c == QLatin1Char('\r')) {
            if (i + 1 < length && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            cell.append(c);
            collected = true;
        }
    }
    // Adds a last row that has no line break. "a" and "a" with a line feed both give one row; "a"
    // with a tab gives two cells.
    if (!cell.isEmpty() || !row.isEmpty())
        endRow();
    while (!rows.isEmpty() &&
           std::all_of(rows.last().cbegin(), rows.last().cend(), [](const QString &v) { return v.isEmpty(); }))
        rows.removeLast();
    return rows;
}

QString headerKey(const QString &text)
{
    QString key;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            key.append(c.toLower());
    }
    return key;
}

QString numberKey(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?(?:[eE]([+-]?\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return QString();
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // The pattern also matches an empty text, a lone sign or a lone ".", none of which is a
    // number.
    if (whole.isEmpty() && fraction.isEmpty())
        return QString();
    bool ok = true;
    qint64 exponent = 0;
    if (match.capturedLength(4) > 0) {
        exponent = match.captured(4).toLongLong(&ok);
        if (!ok)
            return QString();
    }
    // Keeps the addition below from overflowing for a huge exponent.
    if (exponent > std::numeric_limits<qint64>::max() - whole.size())
        return QString();
    // The key reads as 0.digits times ten to the exponent. "0.05" starts with exponent 1 and
    // digits "005"; dropping two leading zeros gives "5e-1".
    exponent += whole.size();
    QString digits = whole + fraction;
    qsizetype leading = 0;
    while (leading < digits.size() && digits.at(leading) == QLatin1Char('0'))
        ++leading;
    digits.remove(0, leading);
    exponent -= leading;
    while (!digits.isEmpty() && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    // Zeros such as "-0" and "0,00e7" share one key, without sign or exponent.
    if (digits.isEmpty())
        return QStringLiteral("0");
    const QString sign = match.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    return sign + digits + QLatin1Char('e') + QString::number(exponent);
}

} // namespace ClipboardGrid
