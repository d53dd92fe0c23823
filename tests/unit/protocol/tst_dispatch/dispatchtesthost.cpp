/*
 * Runs one command at a time through a real dispatcher on a worker thread while the calling thread
 * keeps its event loop alive, and records what the dispatcher asks of its host.
 */
#include "dispatchtesthost.h"
#include "protocol/xml/xmlnode.h"
#include "protocol/xml/xmltree.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

// Both members receive the host while it is still being built; they are declared last, so the
// state they may ask for already exists.
DispatchTestHost::DispatchTestHost()
    : m_handlers(*this)
    , m_dispatcher(*this)
{
}

void DispatchTestHost::dispatch(const QString &commandXml)
{
    XmlTree document;
    const auto parsed = document.setContent(commandXml);
    if (!parsed) {
        // QFAIL leaves only this function: the calling test runs on, without a reply.
        QFAIL(qPrintable(QStringLiteral("test command does not parse: ") + commandXml));
    }
    const XmlElement command = document.documentElement();
    QThread *worker = QThread::create([this, command] { m_dispatcher.dispatch(command); });
    worker->start();
    // Blocking calls of the worker are answered here while it runs.
    while (!worker->wait(1)) {
        QCoreApplication::processEvents();
    }
    delete worker;
    // A call posted just before the worker ended may still be queued; it is delivered before the
    // test looks at the results.
    QCoreApplication::sendPostedEvents();
}

void DispatchTestHost::requestMessageBox(const QString &title, const QString &text, const QString &logo,
                                         const QString &buttons, const QString &defButton, int reply)
{
    m_messageBoxes.append(
        QStringList{title, text, logo, buttons, defButton, QString::number(reply)}.join(u'|'));
}

void DispatchTestHost::setStartupEnvironmentValue(const QString &name, const QString &value)
{
    m_environment.insert(name, value);
}
