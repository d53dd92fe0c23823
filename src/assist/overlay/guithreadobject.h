#pragma once

#include <QCoreApplication>
#include <QThread>

// Moves a process-wide object of the overlays to the application's (GUI) thread, whichever thread made
// it, so that its slots and timers run there; returns it.
template<typename T>
T *onGuiThread(T *object)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        object->moveToThread(application->thread());
    return object;
}
