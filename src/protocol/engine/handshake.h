#pragma once

#include <QByteArrayView>

// The handshake lines of the protocol. A batch of received bytes is a handshake line only when it
// consists, white space at both ends removed, of exactly one keyword.
class Handshake
{
public:
    enum class Line {
        None,
        Protocol,      // "PROTOCOL?"
        ProgramName,   // "PROGRAMNAME?"
        User,          // "USER?"
        Password,      // "PASSWORD?"
        Timeout,       // "TIMEOUT"
        Start,         // "START"
        FailedToStart, // "FAILED TO START"
        AuthFailed,    // "AUTHFAILED"
    };

    static constexpr char uiVersion[] = "1.0";
    static constexpr char timeoutAnswer[] = "100";

    static Line recognize(QByteArrayView batch);

    Handshake() = delete;
};
