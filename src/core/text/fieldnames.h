#pragma once

#include <QString>
#include <QStringList>

namespace NYX {

// A field name as the field commands compare it: trimmed, in lower case, without a leading "formonly."
// prefix (and trimmed again after the prefix went).
QString normalizeFieldName(const QString &name);

// Appends the normalised name to the list unless it is empty or already there (case-sensitive).
void appendFieldNameOnce(QStringList &names, const QString &name);

// The name with its row subscript cut out: the text from "[" (when it is not first) to the first "]"
// ("arr[3].col" is "arr.col").
QString withoutSubscript(const QString &name);

} // namespace NYX
