#pragma once

#include <QList>
#include <QPointer>

class FglForm;
class QWidget;

// Switches a form's keyboard input off and on without disabling the window, while the server works: the
// fields of its dialog context lose their focus policy (the switch keeps what each had) and
// get exactly it back, even when input went off twice. The action panel and the current ring menu follow
// the switch; the ring menu takes the focus back only in a MENU, so that an INPUT field keeps it.
// Switching on input that is on changes nothing. One per form. GUI thread only.
class FormInputSwitch
{
public:
    explicit FormInputSwitch(FglForm *form);

    void setInputEnabled(bool enabled);
    bool isInputOff() const { return m_off; }

private:
    void restore();
    void takeAway();

    FglForm *m_form;
    struct SavedPolicy
    {
        QPointer<QWidget> widget;
        Qt::FocusPolicy policy = Qt::NoFocus;
    };
    QList<SavedPolicy> m_disabled;
    bool m_off = false;
};
