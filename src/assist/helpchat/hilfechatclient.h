#pragma once

#include <QString>

// The client of the help-chat service that the SSH login forwards to a loopback port.
class HilfeChatClient
{
public:
    // The service's base address, "http://127.0.0.1:<port>" without a trailing slash; empty while no
    // forward is open.
    static QString baseUrl();
    static QString baseUrlForPort(int port);
};
