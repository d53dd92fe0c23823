/*
 * Keeps the callback in a function-local static, created on first use; an empty callback reads as
 * off.
 */
#include "widgets/mdimodequery.h"

namespace {

std::function<bool()> &mdiModeQuery()
{
    static std::function<bool()> query;
    return query;
}

} // namespace

bool mdiModeEnabled()
{
    const std::function<bool()> &query = mdiModeQuery();
    return query ? query() : false;
}

void setMdiModeQuery(std::function<bool()> query)
{
    mdiModeQuery() = std::move(query);
}
