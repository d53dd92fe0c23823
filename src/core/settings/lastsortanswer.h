#pragma once

#include <QString>

namespace NYX {

// The answer to a program asking for the last sort of a form: "<column counted from 1> <ASC|DESC>" from
// the newest stored sort state (readLastSort); "1 DESC" when none is stored. The stored column and
// indicator (empty when none) go to the outputs when given.
QString lastSortAnswer(const QString &name, int *storedColumn = nullptr, QString *storedIndicator = nullptr);

} // namespace NYX
