/*
 * Holds back the keys meant for one dialog by filtering the events of the whole application. The
 * install function creates the filter, registers it with qApp and starts the timer that deletes
 * it. Its destructor unregisters it, so blocking ends the same way whether the time runs out or
 * the dialog goes first.
 */
#include "widgets/dialog/dialogkeyblocker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

DialogKeyBlocker::DialogKeyBlocker(QWidget *dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
}

DialogKeyBlocker::~DialogKeyBlocker()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool DialogKeyBlocker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // ShortcutOverride precedes the key press and lets a widget claim the key before shortcuts are
    // tried, so it has to be caught too.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!m_dialog)
        return false;

    QWidget *target = qobject_cast<QWidget *>(watched);
    if (!target) {
        // Qt hands a key to the native window before the focused widget; the window's focus object
        // tells which widget would get it.
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window)
            return false;
        target = qobject_cast<QWidget *>(window->focusObject());
        if (!target)
            return false;
    }
    if (target != m_dialog && !m_dialog->isAncestorOf(target))
        return false;

    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // Repeats of a held key are swallowed silently, so holding it down does not beep again and
    // again.
    if (type == QEvent::KeyPress && !keyEvent->isAutoRepeat()) {
        const int key = keyEvent->key();
        const bool confirming =
            key == Qt::Key_Space || key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (confirming || isButtonShortcut(keyEvent->keyCombination().toCombined()))
            QApplication::beep();
    }
    event->accept();
    return true;
}

bool DialogKeyBlocker::isButtonShortcut(int keyCombination) const
{
    const QKeySequence pressed(keyCombination);
    const QList<QPushButton *> buttons = m_dialog->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isVisible() && button->isEnabled() && !button->shortcut().isEmpty() &&
            button->shortcut() == pressed)
            return true;
    }
    return false;
}

void installDialogKeyBlocker(QWidget *dialog, int milliseconds)
{
    if (!dialog || !qApp)
        return;
    auto *blocker = new DialogKeyBlocker(dialog);
    qApp->installEventFilter(blocker);
    // The blocker is also the timer's context object: if the dialog deletes it earlier, the
    // pending call is dropped.
    QTimer::singleShot(milliseconds, blocker, &QObject::deleteLater);
}
