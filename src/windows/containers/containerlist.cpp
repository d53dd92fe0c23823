/*
 * Answers containerList() through a query that other code installs with setContainerListQuery();
 * until one is set the list is empty.
 */
#include "windows/containers/containerlist.h"

namespace {

std::function<QList<Container *>()> &listQuery()
{
    static std::function<QList<Container *>()> query;
    return query;
}

} // namespace

QList<Container *> containerList()
{
    const std::function<QList<Container *>()> &query = listQuery();
    return query ? query() : QList<Container *>();
}

void setContainerListQuery(std::function<QList<Container *>()> query)
{
    listQuery() = std::move(query);
}
