#pragma once

#include <QObject>

// The login panel's recovery when the server lies in the maintenance VPN and the agent is offline (the
// hints of failed logins to servers out of reach are shown end to end, where the network can be cut).
class TestLoginVpn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void reconnectRepeatsTheLogin();
};
