#pragma once

#include <QEvent>
#include <QString>

class QKeyEvent;
class WindowController;

// A snapshot of one key event and of where the keyboard stands, taken by the application key filters (the
// main window's and the module container's) before they decide what to do with the key. Plain value,
// built on the stack.
struct KeyRouteDecision
{
    // The route of a key, the first rule that holds wins.
    enum Route : int {
        PopupRoute = 0,        // a popup is open: it gets the key
        SearchRoute = 1,       // the universal search is visible
        EditorRoute = 2,       // an editor-type window has the focus: keys go to it untouched
        FormShortcutRoute = 3, // F1..F35 or Escape with an enabled action of the form for it
        RingButtonRoute = 4,   // Return on a focused ring-menu button
        MenuRoute = 5,         // the form is in a MENU state
        OrdinaryRoute = 6,     // everything else
    };

    int key = 0;
    int modifiers = 0;
    int eventType = QEvent::KeyPress;
    QString focusClassName;
    bool editorAncestor = false;
    bool focusInsideForm = false;
    bool ringMenuButton = false;
    bool hasShortcutAction = false;
    int interactionState = 0;
    bool popupOpen = false;
    bool popupIsFormPulldown = false;
    bool searchVisible = false;

    // Reads the event, the application's focus and popup, and the handler's current window (either may be
    // null).
    static KeyRouteDecision build(WindowController *handler, const QKeyEvent *event, int eventType,
                                  bool hasShortcutAction, bool searchVisible);

    int classify() const;
    bool isFormShortcut() const { return classify() == FormShortcutRoute; }
    // Return on a ring-menu button, or a printable Latin-1 key (Shift allowed) inside a form that takes
    // field input.
    bool wantsBuffering() const;
    // A key that a MENU statement may bind to one of its commands; Escape on the form's own pulldown
    // belongs to the pulldown.
    bool isMenuCommandKey() const;
};

// True for the class names of the editor-type windows, which take their keys directly.
bool takesKeysDirectly(const QString &className);
