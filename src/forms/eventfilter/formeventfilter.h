#pragma once

#include <QPointer>

class FglForm;
class FieldNavigator;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QObject;
class QWidget;

// Turns the raw input on a form's widgets into 4GL behaviour: Tab, Backtab, Return, Enter and the arrow
// keys become local field and row moves, a full auto-next field moves on, Insert switches the overwrite
// mode of the status bar, F9 opens a date field's calendar, and a click on another field moves the 4GL
// cursor there (a check box or field button clicked on the way is replayed once the cursor arrived).
// Keys that reach a form that does not wait for input are dropped here: the application's key filter
// keeps them as type-ahead before they get this far and the screen controller replays them through the
// form's navigation slots. The form's eventFilter hands every event to filter(). GUI thread.
class FormEventFilter
{
public:
    FormEventFilter(FglForm *form, FieldNavigator *navigator);

    // True when the event was consumed.
    bool filter(QObject *watched, QEvent *event);

    // The form's MDI sub-window was resized while a mouse button was held.
    bool userResized() const { return m_userResized; }

private:
    bool leftRelease(QObject *watched, QMouseEvent *event);
    void tableRelease(QObject *watched);
    bool keyPress(QObject *watched, QKeyEvent *key);
    bool verticalKey(QObject *watched, bool up);
    bool returnKey(QObject *watched, QKeyEvent *key);
    void autoNext(QObject *watched, QKeyEvent *key);
    void queueNextField();

    FglForm *m_form;
    FieldNavigator *m_navigator;
    bool m_comboListPress = false;
    bool m_userResized = false;
};
