#include "shell/keyrouting/universalsearchlink.h"

#include <QDebug>

namespace NYX::UniversalSearchLink {

void show()
{
    qDebug() << "KeyRouting: universal search requested (not available in this build)";
}

bool isVisible()
{
    return false;
}

} // namespace NYX::UniversalSearchLink
