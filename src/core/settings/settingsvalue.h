#pragma once

#include <QString>
#include <QVariant>

namespace NYX {

// The text of a value read from an INI store. A value with unquoted commas comes back from the settings
// class as a list; it is joined again so that such a value does not read as empty.
QString settingsValueText(const QVariant &value);

// True for an absent value, an empty text and an empty byte array.
bool isEmptySettingsValue(const QVariant &value);

// True when writing the value would not change what the store holds.
bool sameSettingsValue(const QVariant &stored, const QVariant &value);

} // namespace NYX
