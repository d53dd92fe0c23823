#include "shell/keyrouting/universalsearchlink.h"

#include "assist/search/universalsearch.h"

namespace NYX::UniversalSearchLink {

void show()
{
    UniversalSearch *search = UniversalSearch::instance();
    if (!search) {
        // One popup for the process, without parent, kept to the end.
        search = new UniversalSearch;
    }
    search->showSearch();
}

bool isVisible()
{
    const UniversalSearch *search = UniversalSearch::instance();
    return search && search->isVisible();
}

} // namespace NYX::UniversalSearchLink
