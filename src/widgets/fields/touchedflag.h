#pragma once

class QObject;

// The dynamic property "touched" of a field widget: true once the field's value changed in the running
// statement (typing, paste, drop, a picked date or list entry, a click on a check box, or a value the
// program displays into it). The reply builder sends it as T of each SV. A default being put in is no
// change; the start of a statement, its end and FREE set it back to false.
namespace TouchedFlag {

inline constexpr char property[] = "touched";

// Sets the flag, unless the change is the field's default being put in.
void mark(QObject *field);
// Sets it back to false.
void clear(QObject *field);

} // namespace TouchedFlag
