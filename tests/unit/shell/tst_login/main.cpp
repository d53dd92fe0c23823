// The login panel: stored login, the direct connection, the WebSocket gateway, the SSH login, the
// start-up update gate and the maintenance VPN's recovery, each against real loopback servers.
#include "tst_loginform.h"
#include "tst_loginssh.h"
#include "tst_loginvpn.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    int failures = 0;
    {
        TestLoginForm test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TestLoginSsh test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TestLoginVpn test;
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
