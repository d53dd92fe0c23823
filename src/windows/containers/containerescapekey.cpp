/*
 * Turns one Escape press and release into at most one deferred close request. filter() first notes
 * in m_armed whether a form was current at a fresh press, then lets the key pass if it is
 * addressed elsewhere, if a popup or modal widget is open, or if editorTakesKey() leaves it to an
 * editor. Of what remains, the press is consumed and release() reads m_armed before it asks for
 * the close.
 */
#include "windows/containers/containerescapekey.h"

#include "forms/fglform.h"
#include "windows/containers/modulecontainer.h"
#include "windows/keyrouting/keyroutedecision.h"
#include "windows/lifecycle/formlifecyclemanager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

const char releaseOrigin[] = "ModuleContainer::eventFilter/ESC-KeyRelease";

FglForm *formOf(const QMdiSubWindow *subWindow)
{
    return subWindow ? qobject_cast<FglForm *>(subWindow->widget()) : nullptr;
}

} // namespace

ContainerEscapeKey::ContainerEscapeKey(ModuleContainer *container)
    : m_container(container)
{
}

bool ContainerEscapeKey::addressedToContainer(QObject *receiver) const
{
    if (receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(receiver);
        return widget == m_container || m_container->isAncestorOf(widget);
    }
    // The native window of the container's top-level window gets the key before the focus widget.
    const QWidget *top = m_container->window();
    return top && receiver == top->windowHandle();
}

// Needs a focus widget: its class name is read without a test, so filter() rules out null first.
bool ContainerEscapeKey::editorTakesKey(const QKeyEvent *event) const
{
    QWidget *focus = QApplication::focusWidget();
    QMdiArea *area = m_container->mdiArea();
    QMdiSubWindow *active = area ? area->activeSubWindow() : nullptr;
    // A sub-window whose widget is no FglForm counts as an editor wherever the focus is; otherwise
    // one match among the focus widget and its parents is enough.
    bool editor = active && !formOf(active);
    for (const QWidget *walker = focus; walker && !editor; walker = walker->parentWidget())
        editor = takesKeysDirectly(QString::fromLatin1(walker->metaObject()->className()));
    KeyRouteDecision decision;
    decision.key = event->key();
    decision.modifiers = int(event->modifiers());
    decision.eventType = int(event->type());
    decision.focusClassName = QString::fromLatin1(focus->metaObject()->className());
    decision.editorAncestor = editor;
    return decision.classify() == KeyRouteDecision::EditorRoute;
}

bool ContainerEscapeKey::filter(QObject *receiver, QKeyEvent *event)
{
    const QEvent::Type type = event->type();
    QMdiArea *area = m_container->mdiArea();
    // Runs before the checks below, so a press that an editor takes still sets the flag. If that
    // press closes the editor and a form becomes active before the key comes up, the flag is false
    // and the form stays open. Auto-repeats are left out because they would look at the newly
    // current form and arm the release.
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && !event->isAutoRepeat()) {
        QMdiSubWindow *current = area ? area->currentSubWindow() : nullptr;
        m_armed = !area || !current || formOf(current);
    }
    if (!addressedToContainer(receiver))
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget() || !focus ||
        !m_container->isAncestorOf(focus))
        return false;
    if (editorTakesKey(event))
        return false;
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress)
        return true;
    return release(event);
}

bool ContainerEscapeKey::release(const QKeyEvent *event)
{
    if (event->isAutoRepeat() || !m_armed)
        return true;
    QMdiArea *area = m_container->mdiArea();
    QMdiSubWindow *active = area ? area->activeSubWindow() : nullptr;
    FglForm *form = active && m_container->subWindows().contains(active) ? formOf(active) : nullptr;
    if (!form)
        return false;
    // The request waits for the event loop, so the form is not closed in the middle of its key
    // event. If the form is deleted meanwhile the guard is null, and if the container goes first
    // the call is dropped.
    const QPointer<FglForm> guard(form);
    QTimer::singleShot(0, m_container, [guard] {
        if (guard)
            FormLifecycleManager::instance()->requestClose(guard, FormLifecycleManager::UserRequestedEscape,
                                                           releaseOrigin);
    });
    return true;
}
