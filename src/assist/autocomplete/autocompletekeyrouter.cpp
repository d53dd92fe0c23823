#include "assist/autocomplete/autocompletekeyrouter.h"

#include "assist/autocomplete/autocompletepopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

AutocompleteKeyRouter::AutocompleteKeyRouter(AutocompletePopup *popup)
    : QObject(popup)
    , m_popup(popup)
{
}

AutocompleteKeyRouter::~AutocompleteKeyRouter()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

void AutocompleteKeyRouter::arm()
{
    m_armed = true;
    // Installed again, the filter goes in front of every filter installed since.
    qApp->installEventFilter(this);
    m_installed = true;
}

void AutocompleteKeyRouter::disarm()
{
    m_armed = false;
    leaveWhenIdle();
}

void AutocompleteKeyRouter::leaveWhenIdle()
{
    if (m_installed && !m_armed && m_takenKeys.isEmpty()) {
        qApp->removeEventFilter(this);
        m_installed = false;
    }
}

bool AutocompleteKeyRouter::routes(const QKeyEvent *key) const
{
    // Enter on the keypad carries the keypad modifier; every other modifier leaves the key to the window.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!AutocompletePopup::choosesInList(key->key()))
        return false;
    const QLineEdit *field = m_popup->field();
    return m_armed && m_popup->isVisible() && field && QApplication::focusWidget() == field &&
           m_popup->takesKey(key->key());
}

bool AutocompleteKeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const int code = key->key();
    if (type == QEvent::KeyRelease) {
        if (!m_takenKeys.contains(code))
            return false;
        if (!key->isAutoRepeat()) {
            m_takenKeys.remove(code);
            leaveWhenIdle();
        }
        return true;
    }
    if (!routes(key)) {
        // A press that the list does not take: its release is no longer the list's.
        if (type == QEvent::KeyPress && !key->isAutoRepeat() && m_takenKeys.remove(code))
            leaveWhenIdle();
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // The key is the list's: no shortcut of the window may take it.
        key->accept();
        return true;
    }
    // The press reaches the native window first and the field after it: the list takes it at the first.
    m_takenKeys.insert(code);
    m_popup->chooseWithKey(code);
    key->accept();
    return true;
}
