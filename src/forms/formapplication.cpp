/*
 * Calls the main window's slots by name through Qt's meta-object system, looking the window up
 * afresh on each call, and keeps one replaceable callback for the splash.
 */
#include "forms/formapplication.h"

#include "protocol/seams/mainframelink.h"

#include <QMetaObject>
#include <QWidget>

namespace NYX::FormApplication {

namespace {

QObject *mainFrame()
{
    IMainFrameLink *link = MainFrameLink::get();
    return link ? link->mainFrameObject() : nullptr;
}

std::function<void()> &windowShownHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void postToast(const QString &text, int type, int durationMs)
{
    QObject *frame = mainFrame();
    if (!frame)
        return;
    // Queuing copies the arguments, so text may die before the slot runs in the frame's thread.
    QMetaObject::invokeMethod(frame, "showToast", Qt::QueuedConnection, Q_ARG(QString, text),
                              Q_ARG(int, type), Q_ARG(int, durationMs));
}

void setToastAnchor(QWidget *form)
{
    if (QObject *frame = mainFrame())
        QMetaObject::invokeMethod(frame, "setToastAnchor", Qt::DirectConnection, Q_ARG(QWidget *, form));
}

void programWindowShown()
{
    // An empty handler tests false; a set one stays installed and runs again on every call.
    if (const std::function<void()> &handler = windowShownHandler())
        handler();
}

void setProgramWindowShownHandler(std::function<void()> handler)
{
    // Replaces the previous handler; an empty function uninstalls it.
    windowShownHandler() = std::move(handler);
}

} // namespace NYX::FormApplication
