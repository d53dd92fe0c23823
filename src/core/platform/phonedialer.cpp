/*
 * Turns a number into a "tel:" address, gets the command that handles it from the desktop
 * associations and starts that command detached. True means only that the handler started, not
 * that a call came about.
 */
#include "core/platform/phonedialer.h"

#include "core/platform/desktopassociations.h"

#include <QDebug>
#include <QProcess>

namespace NYX::Platform {

namespace {

void debugLine(const QString &text)
{
    qDebug().noquote() << QStringLiteral("[TAPI3LIB] Debug: ") + text;
}

void errorLine(const QString &text)
{
    // Errors are written at debug level too, so a filter that drops debug messages hides them as
    // well.
    qDebug().noquote() << QStringLiteral("[TAPI3LIB] Error: ") + text;
}

} // namespace

QString PhoneDialer::dialledNumber(const QString &number)
{
    // Works on a copy, as replace() changes the string in place: "+49 89" becomes "00049 89", with
    // blanks kept.
    return QString(number).replace(QLatin1Char('+'), QLatin1String("000"));
}

bool PhoneDialer::dialNumber(const QString &number)
{
    const QString dialled = dialledNumber(number);
    debugLine(QStringLiteral("call number: ") + dialled);
    const QStringList command =
        DesktopAssociations::commandForType(QStringLiteral("x-scheme-handler/tel"), QStringLiteral("tel:") + dialled);
    if (command.isEmpty()) {
        errorLine(QStringLiteral("Unable to find phone."));
        return false;
    }
    debugLine(QStringLiteral("Phone found: ") + command.first());
    // The first entry is the program, the rest are its arguments; no shell takes part.
    if (!QProcess::startDetached(command.first(), command.mid(1))) {
        errorLine(QStringLiteral("Failed to connect to phone."));
        return false;
    }
    return true;
}

} // namespace NYX::Platform
