#include "shell/keyrouting/universalsearchlink.h"

#include "shell/mainframe/mainframe.h"

namespace NYX::UniversalSearchLink {

void show()
{
    if (MainFrame *frame = MainFrame::instance())
        frame->showUniversalSearch();
}

bool isVisible()
{
    const MainFrame *frame = MainFrame::instance();
    return frame && frame->universalSearchVisible();
}

} // namespace NYX::UniversalSearchLink
