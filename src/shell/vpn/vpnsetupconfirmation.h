#pragma once

#include <QString>

// The question before the maintenance VPN is set up on a server's request: a message box naming the
// agent program and the management server, No by default. Asked from a protocol worker; the box itself
// runs on the GUI thread and closes by itself (as No) when nobody answers in time.
class VpnSetupConfirmation
{
public:
    static constexpr int answerTimeoutMs = 300000;
    static constexpr char objectName[] = "vpnSetupConfirmation";

    // Any thread (the box runs on the GUI thread, the caller waits); true when the user chose Yes.
    static bool ask(const QString &program, const QString &managementHost);

    VpnSetupConfirmation() = delete;
};
