#include "shell/keyrouting/universalsearchlink.h"

#include "assist/search/universalsearch.h"
#include "shell/mainframe/mainframe.h"
#include "shell/mainframe/mainframehooks.h"

namespace NYX::UniversalSearchLink {

void show()
{
    if (MainFrame *frame = MainFrame::instance()) {
        frame->showUniversalSearch();
        return;
    }
    // Without a main window nothing answers a choice, but the popup still opens.
    if (auto *search = qobject_cast<UniversalSearch *>(MainFrameHooks::createUniversalSearch()))
        search->showSearch();
}

bool isVisible()
{
    if (const MainFrame *frame = MainFrame::instance())
        return frame->universalSearchVisible();
    const UniversalSearch *search = UniversalSearch::instance();
    return search && search->isVisible();
}

} // namespace NYX::UniversalSearchLink
