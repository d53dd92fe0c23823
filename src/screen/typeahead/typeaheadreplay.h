#pragma once

#include "screen/typeahead/typeaheadbuffer.h"

class FglForm;
class QKeyEvent;
class QWidget;

// Delivers the keys typed ahead into the program's current window. While the window is armed every key is
// replayed in order (navigation keys move through the form, other keys go to the current field); while it
// is disarmed only plain printable characters are echoed into the current field at once, and the first
// key that must wait for the program (navigation, function and command keys) stops the walk: it and the
// keys after it stay buffered for the next arming. Typed text follows the form's overwrite mode, and a key
// that fills an auto-next field moves on at once (armed) or holds the move in front of the keys after it
// (disarmed). GUI thread.
class TypeAheadReplay
{
public:
    TypeAheadBuffer &buffer() { return m_buffer; }
    const TypeAheadBuffer &buffer() const { return m_buffer; }
    bool inProgress() const { return m_inProgress; }
    void setInProgress(bool inProgress) { m_inProgress = inProgress; }

    // One replay over the form; releaseRequested is the controller's "the user let go of a repeating key"
    // flag, cleared here when the release was carried out.
    void replay(FglForm *form, bool &releaseRequested);

    // Keys that a disarmed form keeps for the program instead of echoing them.
    static bool waitsForProgram(const QKeyEvent &key);
    // The widget a key of the current state goes to: the open cell editor of the focused table in INPUT
    // ARRAY, else the current field.
    static QWidget *keyTarget(FglForm *form);

private:
    bool replayArmed(FglForm *form, const QKeyEvent &key);
    // Echoes the first buffered key and takes it from the buffer; false when the walk must stop (the key
    // waits for the program, or it filled an auto-next field and left a held move in front).
    bool echo(FglForm *form, const QKeyEvent &key);

    TypeAheadBuffer m_buffer;
    bool m_inProgress = false;
};
