/*
 * Keeps a log of slot calls that a test can compare as plain text. Each slot formats its arguments
 * into one line and passes it to record(), which appends it; parseXmlFile also keeps the full text
 * it was given. One mutex guards both lists and the three stored names, so calls may arrive on one
 * thread while another reads. The getters return copies taken under that lock.
 */
#include "dispatchcontroller.h"
#include "protocol/xml/xmlnode.h"

#include <QMutexLocker>

DispatchController::DispatchController(QObject *parent)
    : QObject(parent)
{
}

// The copy is made under the lock, so the caller's list stays as it is when further calls are
// logged.
QStringList DispatchController::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

QStringList DispatchController::documentTexts() const
{
    QMutexLocker locker(&m_mutex);
    return m_documentTexts;
}

// Both logs are emptied under one lock, so no reader finds one cleared and the other still full.
// The program name, firma and database stay set.
void DispatchController::clear()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
    m_documentTexts.clear();
}

// Leaves no line in the log, so a test can prepare the answers of firma() and database() without
// changing calls().
void DispatchController::setFirmaAndDatabase(const QString &firma, const QString &database)
{
    QMutexLocker locker(&m_mutex);
    m_firma = firma;
    m_database = database;
}

QString DispatchController::programName() const
{
    QMutexLocker locker(&m_mutex);
    return m_programName;
}

QString DispatchController::firma() const
{
    QMutexLocker locker(&m_mutex);
    return m_firma;
}

QString DispatchController::database() const
{
    QMutexLocker locker(&m_mutex);
    return m_database;
}

// Quotes inside the text are not escaped: a"b becomes "a"b".
QString DispatchController::quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Takes the mutex itself, and a QMutex is not recursive, so a caller must have released it first
// or the thread would block on itself.
void DispatchController::record(const QString &line)
{
    QMutexLocker locker(&m_mutex);
    m_calls.append(line);
}

void DispatchController::stopProtocolTimer()
{
    record(QStringLiteral("stopProtocolTimer()"));
}

void DispatchController::setProgramName(const QString &programName)
{
    {
        // The inner block ends the lock before record() takes it again.
        QMutexLocker locker(&m_mutex);
        m_programName = programName;
    }
    record(QStringLiteral("setProgramName(%1)").arg(quoted(programName)));
}

void DispatchController::setEnv(const QString &name, const QString &env)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name is not
    // mistaken for a placeholder.
    record(QStringLiteral("setEnv(%1, %2)").arg(quoted(name), quoted(env)));
}

void DispatchController::handleXMLStyles(const QString &xml)
{
    record(QStringLiteral("handleXMLStyles(%1)").arg(quoted(xml)));
}

void DispatchController::handleXMLToolBar(const QString &xml)
{
    record(QStringLiteral("handleXMLToolBar(%1)").arg(quoted(xml)));
}

void DispatchController::handleXMLActions(const QString &xml)
{
    record(QStringLiteral("handleXMLActions(%1)").arg(quoted(xml)));
}

void DispatchController::handleXMLColors(const QString &xml)
{
    record(QStringLiteral("handleXMLColors(%1)").arg(quoted(xml)));
}

void DispatchController::handleXMLStartMenu(const QString &xml)
{
    record(QStringLiteral("handleXMLStartMenu(%1)").arg(quoted(xml)));
}

void DispatchController::clearmenuCommands()
{
    record(QStringLiteral("clearmenuCommands()"));
}

void DispatchController::parseXmlFile(const QString &documentText)
{
    {
        QMutexLocker locker(&m_mutex);
        m_documentTexts.append(documentText);
    }
    XmlTree document;
    document.setContent(documentText);
    const XmlElement root = document.documentElement();
    int children = 0;
    // Counts direct child elements only: <A><B><C/></B><D/></A> is logged as parseXmlFile(A, 2),
    // with the tag name unquoted.
    for (XmlElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        ++children;
    }
    record(QStringLiteral("parseXmlFile(%1, %2)").arg(root.tagName()).arg(children));
}

void DispatchController::createWindow(const QString &windowTitle, const QString &style, int x, int y, int h,
                                      int w, const QString &source, const QString &id)
{
    // The numbers are logged in the order of the signature, h before w.
    record(QStringLiteral("createWindow(%1, %2, %3, %4, %5, %6, %7, %8)")
               .arg(quoted(windowTitle), quoted(style))
               .arg(x)
               .arg(y)
               .arg(h)
               .arg(w)
               .arg(quoted(source), quoted(id)));
}

void DispatchController::fileBrowser(const QString &function, const QString &defPath,
                                     const QString &fileNames, const QString &fileTypes,
                                     const QString &caption)
{
    record(
        QStringLiteral("fileBrowser(%1, %2, %3, %4, %5)")
            .arg(quoted(function), quoted(defPath), quoted(fileNames), quoted(fileTypes), quoted(caption)));
}

void DispatchController::MsgBox(const QString &title, const QString &text, const QString &logo,
                                const QString &buttons, const QString &defButton, int reply)
{
    record(QStringLiteral("MsgBox(%1, %2, %3, %4, %5, %6)")
               .arg(quoted(title), quoted(text), quoted(logo), quoted(buttons), quoted(defButton))
               .arg(reply));
}

void DispatchController::sendDirect(const QString &cmd)
{
    record(QStringLiteral("sendDirect(%1)").arg(quoted(cmd)));
}

void DispatchController::displayMessage(const QString &text)
{
    record(QStringLiteral("displayMessage(%1)").arg(quoted(text)));
}
