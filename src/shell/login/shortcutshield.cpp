#include "shell/login/shortcutshield.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

ShortcutShield::ShortcutShield(QWidget *widget, const QList<QKeySequence> &keys)
    : QObject(widget)
    , m_keys(keys)
{
    widget->installEventFilter(this);
}

bool ShortcutShield::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        if (m_keys.contains(pressed)) {
            // Accepting the override hands the key to the widget as a plain key press.
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
