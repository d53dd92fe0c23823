#pragma once

class QEvent;
class QKeyEvent;
class QObject;
class ScreenHandler;

// The application-wide key handling of the main window (installed on the application object): the
// application shortcuts Ctrl+K and Ctrl+W, the form's function-key and Escape actions, the commands a MENU
// binds to keys, the protection of open combo lists, ring-menu buttons and editor windows, and the
// type-ahead: ordinary key presses inside a program window go into its controller's key buffer and a
// replay is queued, so keys typed while the program is busy are kept in order. GUI thread.
class ApplicationKeyFilter
{
public:
    // True when the event is consumed.
    bool filter(QObject *watched, QEvent *event);

    // The last key press that reached the type-ahead test was an auto-repeat.
    bool lastKeyWasAutoRepeat() const { return m_lastKeyWasAutoRepeat; }

private:
    bool shortcutOverride(QKeyEvent *event);
    bool keyPress(QKeyEvent *event);
    // A key that chooses in the visible autocomplete popup (it goes to the field, past every shortcut).
    static bool autocompleteChoosing(const QKeyEvent *event);
    void keyRelease(QKeyEvent *event);
    static void buffer(ScreenHandler *handler, const QKeyEvent &event);

    bool m_lastKeyWasAutoRepeat = false;
};
