#include "shell/keyrouting/universalsearchlink.h"

#include "shell/mainframe/mainframe.h"

#include <QDebug>

namespace NYX::UniversalSearchLink {

void show()
{
    if (MainFrame *frame = MainFrame::instance())
        frame->showUniversalSearch();
    else
        qDebug() << "KeyRouting: universal search requested (not available in this build)";
}

bool isVisible()
{
    const MainFrame *frame = MainFrame::instance();
    return frame && frame->universalSearchVisible();
}

} // namespace NYX::UniversalSearchLink
