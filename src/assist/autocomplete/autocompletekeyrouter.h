#pragma once

#include <QObject>
#include <QSet>

class AutocompletePopup;
class QKeyEvent;

// Gives the keys that choose in a shown proposal list (Escape, Up, Down, Return, Enter, without modifiers)
// to that list while its field has the keyboard focus, ahead of every other application-wide filter (a
// module container takes Escape as a close request, a hosting window its own keys, the type-ahead the
// rest): armed when the list is shown, it puts itself in front of the application's event filters. The
// shortcut override of such a key is taken, so no window shortcut fires; the press goes to the list alone;
// its release goes no further either, even after the list closed on the press. Keys typed in any other
// field pass untouched. GUI thread.
class AutocompleteKeyRouter : public QObject
{
    Q_OBJECT

public:
    explicit AutocompleteKeyRouter(AutocompletePopup *popup);
    ~AutocompleteKeyRouter() override;

    // The list was shown: from now on its keys come here first.
    void arm();
    // The list was hidden: the router leaves once the keys it took are released.
    void disarm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool routes(const QKeyEvent *key) const;
    void leaveWhenIdle();

    AutocompletePopup *m_popup;
    QSet<int> m_takenKeys; // pressed into the list, not yet released
    bool m_armed = false;
    bool m_installed = false;
};
