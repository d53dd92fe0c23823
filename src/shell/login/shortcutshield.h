#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QWidget;

// Keeps some keys for one widget: while it has the focus, these keys reach the widget itself and no
// shortcut of its window fires for them (the login panel's port field keeps Return, Enter and F12 from
// its window-wide "Connect"). A child of the widget.
class ShortcutShield : public QObject
{
    Q_OBJECT

public:
    ShortcutShield(QWidget *widget, const QList<QKeySequence> &keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QKeySequence> m_keys;
};
