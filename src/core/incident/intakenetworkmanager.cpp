#include "core/incident/intakenetworkmanager.h"

#include <QNetworkAccessManager>

namespace NYX {

QNetworkAccessManager *intakeNetworkManager()
{
    // Never deleted: the process ends without running static destructors.
    static QNetworkAccessManager *const manager = new QNetworkAccessManager;
    return manager;
}

} // namespace NYX
