#pragma once

class QWidget;

// A popup of suggestions below a field (AutocompletePopup implements it): while one is visible, the
// form's key filter hands it the keys that choose in its list. GUI thread.
class SuggestionPopup
{
public:
    virtual ~SuggestionPopup() = default;

    // The visible popup among the application's top-level windows, or null.
    static QWidget *visiblePopup();
    // The keys that the form hands to a visible popup: Up, Down, Return, Enter and Escape.
    static bool choosesInList(int key);
};
