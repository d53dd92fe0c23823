#include "screen/typeahead/formnavigation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace NYX::FormNavigation {

namespace {

const QLatin1StringView kXcbPlatform("xcb");

// On X11 a field that took a key outside its own event loop round is not always repainted at once.
void repaintOnX11(const QPointer<QWidget> &target)
{
    if (target && QGuiApplication::platformName() == kXcbPlatform) {
        if (QWidget *window = target->window())
            window->repaint(QRect(target->mapTo(window, QPoint(0, 0)), target->size()));
    }
}

QKeyEvent copyOf(const QKeyEvent &key)
{
    return QKeyEvent(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
}

} // namespace

void deliverKey(QWidget *target, const QKeyEvent &key)
{
    if (!target)
        return;
    QKeyEvent copy = copyOf(key);
    QPointer<QWidget> guard(target);
    QApplication::sendEvent(target, &copy);
    repaintOnX11(guard);
}

void echoKey(QWidget *target, const QKeyEvent &key)
{
    if (!target)
        return;
    QKeyEvent copy = copyOf(key);
    QPointer<QWidget> guard(target);
    static_cast<QObject *>(target)->event(&copy);
    repaintOnX11(guard);
}

} // namespace NYX::FormNavigation
