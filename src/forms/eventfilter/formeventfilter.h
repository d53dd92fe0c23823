#pragma once

#include <QPointer>
#include <QtGlobal>

#include <functional>

class FglForm;
class FieldNavigator;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QObject;
class QPushButton;
class TableView;
class QWidget;

// Turns the raw input on a form's widgets into 4GL behaviour: Tab, Backtab, Return, Enter and the arrow
// keys become local field and row moves, a full auto-next field moves on, Insert switches the overwrite
// mode of the status bar, F9 opens a date field's calendar, and a click on another field moves the 4GL
// cursor there (a check box or field button clicked on the way is replayed once the cursor arrived). A
// click on a field that takes no input asks the program to activate input ("activateinput"), and a fast
// run of the same Up or Down key in a DISPLAY ARRAY arms the form's field-change timer, so that the table
// hears of the row change once, when the run ends.
// Keys that reach a form that does not wait for input are dropped here: the application's key filter
// keeps them as type-ahead before they get this far and the screen controller replays them through the
// form's navigation slots. The form's eventFilter hands every event to filter(). GUI thread.
class FormEventFilter
{
public:
    FormEventFilter(FglForm *form, FieldNavigator *navigator);

    // True when the event was consumed.
    bool filter(QObject *watched, QEvent *event);

    // Two presses of the same Up or Down key at most this far apart belong to one run.
    static constexpr qint64 verticalRepeatMs = 200;
    // The row change of a run is told this long after its last key.
    static constexpr int fieldChangeDelayMs = 500;
    // Custom event types that carry a key like a key press and a key release (registered at start).
    static constexpr int customKeyPressType = 1400;
    static constexpr int customKeyReleaseType = 1401;

    // Milliseconds since the last Up or Down in a DISPLAY ARRAY; by default the form's creation clock,
    // which the filter restarts at each such key. Tests replace it.
    void setRepeatClock(std::function<qint64()> elapsed) { m_repeatClock = std::move(elapsed); }

private:
    void verticalRun(int key);
    void calendarKey(QEvent *event);
    void leftPress(QObject *watched);
    bool leftRelease(QObject *watched, QMouseEvent *event);
    bool fieldButtonRelease(QPushButton *button);
    void activateInputOnIdleField(QObject *watched);
    // A click on a column without input keeps the cursor on a cell that takes input.
    void tableRelease(TableView *table);
    bool keyPress(QObject *watched, QKeyEvent *key);
    bool verticalKey(QObject *watched, bool up);
    bool returnKey(QObject *watched, QKeyEvent *key);
    void autoNext(QObject *watched, QKeyEvent *key);
    void queueNextField();

    FglForm *m_form;
    FieldNavigator *m_navigator;
    std::function<qint64()> m_repeatClock;
    int m_lastKey = 0; // the last key pressed in a DISPLAY ARRAY
    bool m_comboListPress = false;
};
