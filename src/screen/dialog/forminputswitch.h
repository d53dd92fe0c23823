#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class FglForm;
class QWidget;

// Switches a form's keyboard input off and on without disabling the window: the fields of its dialog
// context lose their focus policy (kept in the property "nyxSavedFocusPolicy") and get it back, exactly
// those that were switched off. The action panel and the current ring menu follow the switch; switching
// on input that is on changes nothing. One per form, a child of it, made on first use. GUI thread only.
class FormInputSwitch : public QObject
{
    Q_OBJECT

public:
    static void setInputEnabled(FglForm *form, bool enabled);

private:
    explicit FormInputSwitch(FglForm *form);

    void restore();
    void takeAway(FglForm *form);

    QList<QPointer<QWidget>> m_disabled;
    bool m_off = false;
};
