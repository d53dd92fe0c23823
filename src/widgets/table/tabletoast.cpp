/*
 * Hands a toast to the installed sink or, without one, queues a call of the main window's
 * showToast slot; with neither a sink nor a main window the text is dropped.
 */
#include "widgets/table/tabletoast.h"

#include "protocol/seams/mainframelink.h"

#include <QMetaObject>

namespace TableToast {

namespace {

Sink &currentSink()
{
    static Sink sink;
    return sink;
}

} // namespace

void setSink(Sink sink)
{
    currentSink() = std::move(sink);
}

void show(const QString &text, int type, int durationMs)
{
    if (const Sink &sink = currentSink()) {
        sink(text, type, durationMs);
        return;
    }
    IMainFrameLink *link = MainFrameLink::get();
    QObject *mainFrame = link ? link->mainFrameObject() : nullptr;
    // Being queued, the slot runs later from the event loop.
    if (mainFrame)
        QMetaObject::invokeMethod(mainFrame, "showToast", Qt::QueuedConnection, Q_ARG(QString, text),
                                  Q_ARG(int, type), Q_ARG(int, durationMs));
}

} // namespace TableToast
