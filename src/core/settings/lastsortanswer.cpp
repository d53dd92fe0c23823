/*
 * Turns a stored sort state into a one-based text answer; column 0 and an empty order are the
 * starting values, which give "1 DESC" if the read leaves them alone.
 */
#include "core/settings/lastsortanswer.h"

#include "core/settings/settingsini.h"

namespace NYX {

namespace {
const QLatin1StringView kDefaultOrder("DESC");
}

QString lastSortAnswer(const QString &name, int *storedColumn, QString *storedIndicator)
{
    int column = 0;
    QString order;
    readLastSort(name, column, order);
    if (storedColumn)
        *storedColumn = column;
    if (storedIndicator)
        *storedIndicator = order;
    return QStringLiteral("%1 %2").arg(column + 1).arg(order.isEmpty() ? QString(kDefaultOrder) : order);
}

} // namespace NYX
