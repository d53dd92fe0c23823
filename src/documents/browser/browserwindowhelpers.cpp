/*
 * Gives browser windows an Escape shortcut and carries their size and maximised flag from one
 * session to the next. Saving and restoring build the settings key in the same way; changing it in
 * one place alone would lose the stored size.
 */
#include "documents/browser/browserwindowhelpers.h"

#include "core/geometry/windowgeometry.h"
#include "documents/util/subwindowclose.h"

#include <QAction>
#include <QWidget>

#include <cstdio>

void addEscapeCloseShortcut(QWidget *widget)
{
    auto *action = new QAction(widget);
    action->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(action, &QAction::triggered, widget, [widget] { NYX::closeSubWindowOrWidget(widget); });
    // The shortcut works only once the action is attached to a widget; being its child is not
    // enough.
    widget->addAction(action);
}

bool restoreBrowserGeometry(QWidget *window)
{
    if (!window || NYX::isInSubWindow(window))
        return false;
    const QString group = NYX::windowSettingsKey(window, QString());
    const NYX::WindowGeometryRecord record = NYX::readWindowGeometry(group);
    std::fprintf(stderr, "BROWSER-GEOM restore key='%s' valid=%d %dx%d maximized=%d\n", qPrintable(group),
                 record.valid ? 1 : 0, record.rect.width(), record.rect.height(), record.maximized ? 1 : 0);
    std::fflush(stderr);
    if (!record.valid)
        return false;
    // Without a usable rectangle the size stays as it is, but the flag is still returned.
    // Maximising is left to the caller.
    if (record.rect.isValid())
        window->resize(record.rect.size());
    return record.maximized;
}

void saveBrowserGeometry(QWidget *window)
{
    if (!window)
        return;
    const QString group = NYX::windowSettingsKey(window, QString());
    const bool maximized = window->isMaximized();
    // A maximised window stores the size it would return to: 800x600 maximised to 1920x1080 is
    // kept as 800x600.
    const QRect rect = maximized && window->normalGeometry().isValid() ? window->normalGeometry()
                                                                        : QRect(window->pos(), window->size());
    NYX::WindowGeometryRecord record = NYX::captureWindowGeometry(window, maximized, rect);
    record.skipPosition = true;
    NYX::writeWindowGeometry(group, record);
    std::fprintf(stderr, "BROWSER-GEOM save key='%s' %dx%d at %d,%d maximized=%d\n", qPrintable(group), rect.width(),
                 rect.height(), rect.x(), rect.y(), maximized ? 1 : 0);
    std::fflush(stderr);
}
