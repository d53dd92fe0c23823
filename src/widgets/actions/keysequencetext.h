#pragma once

#include <QKeySequence>
#include <QString>

// The key sequence that a key text of the server documents names, read in the platform's native text
// format ("Ctrl+S", "F4", "Escape"). A text that names no key gives the empty sequence, so that callers
// can tell an accelerator that does not parse from one that does.
QKeySequence keySequenceFromText(const QString &text);

// The same after every "-" was read as "+" ("Ctrl-P" names Ctrl+P).
QKeySequence keySequenceFromAcceleratorText(const QString &text);
