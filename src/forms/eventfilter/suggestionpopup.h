#pragma once

class QWidget;

// A popup of suggestions below a field (AutocompletePopup implements it). While one is visible and its
// field has the focus, the keys that choose in its list reach it before any form or window sees them.
// GUI thread.
class SuggestionPopup
{
public:
    virtual ~SuggestionPopup() = default;

    // The visible popup among the application's top-level windows, or null.
    static QWidget *visiblePopup();
    // The keys that choose in a visible popup's list: Up, Down, Return, Enter and Escape.
    static bool choosesInList(int key);
};
