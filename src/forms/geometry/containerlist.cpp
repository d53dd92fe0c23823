/*
 * Keeps one replaceable query function and runs it anew on each containerList() call, so callers
 * get the list as it is at that moment.
 */
#include "forms/geometry/containerlist.h"

namespace {

std::function<QList<FormContainer *>()> &listQuery()
{
    static std::function<QList<FormContainer *>()> query;
    return query;
}

} // namespace

QList<FormContainer *> containerList()
{
    const std::function<QList<FormContainer *>()> &query = listQuery();
    return query ? query() : QList<FormContainer *>();
}

void setContainerListQuery(std::function<QList<FormContainer *>()> query)
{
    listQuery() = std::move(query);
}
