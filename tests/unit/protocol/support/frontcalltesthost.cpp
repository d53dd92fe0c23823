/*
 * Runs a frontcall the way the protocol does: the call is built as XML, dispatched on a worker
 * thread, and the replies it sends are handed back, while the calling thread keeps its event loop
 * going so that blocking calls into it can finish.
 */
#include "frontcalltesthost.h"

#include "protocol/dispatch/frontcallfamily.h"
#include "protocol/xml/xmltree.h"

#include <QCoreApplication>
#include <QThread>

FrontcallTestHost::FrontcallTestHost()
    : m_frontcalls(*this)
{
}

void FrontcallTestHost::addFamily(std::unique_ptr<FrontcallFamily> family)
{
    m_frontcalls.addFamily(std::move(family));
}

QStringList FrontcallTestHost::frontcall(const QString &name, const QStringList &parameters, int expect)
{
    QString params;
    for (const QString &parameter : parameters)
        params += QStringLiteral("<P>%1</P>").arg(parameter.toHtmlEscaped());
    XmlTree document;
    const QString text =
        QStringLiteral("<FRONTCALL MODULE=\"INTERNAL\" NAME=\"%1\" EXPECT=\"%2\"><PARAMS>%3</PARAMS>"
                       "</FRONTCALL>")
            .arg(name.toHtmlEscaped())
            .arg(expect)
            .arg(params);
    if (!document.setContent(text))
        qFatal("test frontcall does not parse: %s", qPrintable(text));
    // Replies of earlier frontcalls stay in m_replies; remembering the size lets mid() return just
    // the new ones.
    const int before = int(m_replies.size());
    const XmlElement element = document.documentElement();
    QThread *worker = QThread::create([this, element] { m_frontcalls.dispatch(element); });
    worker->start();
    // Blocking calls of the worker are answered here while it runs.
    while (!worker->wait(1))
        QCoreApplication::processEvents();
    delete worker;
    // The worker may post something just before it ends, after the last round of the loop, so what
    // is left is delivered here.
    QCoreApplication::sendPostedEvents();
    return m_replies.mid(before);
}
