#pragma once

#include <QFrame>

// The list of completions under a field: a top-level window that never takes the activation, so the
// field keeps the keyboard. While it is visible the form's event filter hands it the keys that choose
// in it (Up, Down, Return, Enter, Escape); every other key goes on to the field. GUI thread.
class AutocompletePopup : public QFrame
{
    Q_OBJECT

public:
    explicit AutocompletePopup(QWidget *parent = nullptr);

    // The visible popup among the application's top-level windows, or null.
    static AutocompletePopup *visiblePopup();

    // The keys that the form hands to a visible popup.
    static bool choosesInList(int key);
};
