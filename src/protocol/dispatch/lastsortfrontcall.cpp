/*
 * Answers the frontcall from the stored sort settings and logs both the request and the returned
 * text.
 */
#include "protocol/dispatch/lastsortfrontcall.h"

#include "core/settings/lastsortanswer.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"

#include <cstdio>

QString LastSortFrontcall::answer(const QString &tableName)
{
    int column = 0;
    QString order;
    // The returned text is the whole answer; column and order are filled in only for the log line.
    const QString value = NYX::lastSortAnswer(tableName, &column, &order);
    std::fprintf(stderr, ">>> get_last_sort: 4GL requests group='%s' \u2192 found index=%d indicator='%s'\n",
                 tableName.toUtf8().constData(), column, order.toUtf8().constData());
    std::fprintf(stderr, ">>> get_last_sort: returning '%s'\n", value.toUtf8().constData());
    return value;
}

void LastSortFrontcall::registerFunctions(FrontcallRegistry &registry)
{
    // The function captures nothing because answer is static. A call without a table name looks up
    // the empty name.
    registry.add(QStringLiteral("ui.nyx.get_last_sort"),
                 [](FrontcallCall &call) { call.addResult(answer(call.parameter(0))); });
}
