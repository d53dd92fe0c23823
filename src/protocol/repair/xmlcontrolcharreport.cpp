/*
 * Turns a frame with replaced characters into one incident text. The position is looked up in the
 * repaired frame, because a parser stops at the raw characters, while the character list and the
 * context come from the original, which still holds them. Program, command, field and
 * company/database form a key in a mutex-guarded set, and a key already in it ends the call before
 * the text is built.
 */
#include "protocol/repair/xmlcontrolcharreport.h"

#include "core/incident/incidentreporter.h"
#include "protocol/repair/xmlrepair.h"
#include "protocol/seams/screencontroller.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

namespace NYX {

namespace {

constexpr qsizetype contextBefore = 60;
constexpr qsizetype contextAfter = 60;
const QLatin1String unknown("unknown");

constexpr char reportTemplate[] = "NYX5 XML CONTROL CHARACTERS REPLACED\n"
                                  "program : %1\n"
                                  "command : %2\n"
                                  "field   : %3\n"
                                  "firma/db: %4\n"
                                  "----- recent protocol\n"
                                  "count   : %5\n"
                                  "chars   : %6\n"
                                  "where   : %7\n"
                                  "context : %8\n";

// The combinations already filed in this process.
QMutex &reportedKeysMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString> &reportedKeys()
{
    static QSet<QString> keys;
    return keys;
}

// Finds only characters that stand raw in the text; a reference such as "&#1;" consists of
// ordinary characters and passes.
bool isForbiddenRawCodePoint(char32_t value)
{
    return value <= 0x08 || value == 0x0B || value == 0x0C || (value >= 0x0E && value <= 0x1F) ||
           value == 0xFFFE || value == 0xFFFF;
}

} // namespace

QString forbiddenCodePointList(const QString &text)
{
    QList<char32_t> seen;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        if (isForbiddenRawCodePoint(codePoint) && !seen.contains(codePoint)) {
            seen.append(codePoint);
        }
    }
    if (seen.isEmpty()) {
        return QStringLiteral("(numeric references)");
    }
    QStringList names;
    for (const char32_t codePoint : std::as_const(seen)) {
        // The number is padded to four hexadecimal digits, so 0x1F becomes "U+001F".
        names.append(QStringLiteral("U+%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')).toUpper());
    }
    return names.join(QLatin1Char(' '));
}

void reportXmlControlChars(QObject *controller, const QString &originalFrame, const QString &repairedFrame,
                           int firstPosition, int count)
{
    const XmlPositionInfo position = locateXmlPosition(repairedFrame, firstPosition);
    const ScreenController::Identity identity = ScreenController::readIdentity(controller);

    const QString program =
        identity.known && !identity.programName.isEmpty() ? identity.programName : QString(unknown);
    const QString command = position.command.isEmpty() ? QStringLiteral("?") : position.command;
    const QString field = position.field.isEmpty() ? QStringLiteral("-") : position.field;
    const QString firmaDb =
        identity.known ? identity.firma + QLatin1Char('/') + identity.database : QString(unknown);

    const QString key = QStringList{program, command, field, firmaDb}.join(QLatin1Char('|'));
    {
        // Test and insertion share one lock, so of two threads with the same key only one files
        // the incident. The lock ends with this block and is not held while the incident is built
        // and filed.
        QMutexLocker locker(&reportedKeysMutex());
        if (reportedKeys().contains(key)) {
            return;
        }
        reportedKeys().insert(key);
    }

    QString where = QStringLiteral("-");
    // A value inside a ROW gives "row 2, column 3", one outside any ROW "value 3"; without a
    // column the "-" stays.
    if (position.row > 0) {
        where = QStringLiteral("row %1, column %2").arg(position.row).arg(position.column);
    } else if (position.column > 0) {
        where = QStringLiteral("value %1").arg(position.column);
    }
    // Nothing before the first replacement changed its length, so firstPosition is the same index
    // in both frames.
    const QString context = escapeForIncident(originalFrame, firstPosition, contextBefore, contextAfter);

    // The arg() call with several strings fills all places in one pass, so a "%1" within the
    // frame's text is not taken for a placeholder.
    const QString text = QString::fromLatin1(reportTemplate)
                             .arg(program, command, field, firmaDb, QString::number(count),
                                  forbiddenCodePointList(originalFrame), where, context);
    reportIncident(QString::fromLatin1(xmlControlCharsIncidentKind), text);
}

} // namespace NYX
