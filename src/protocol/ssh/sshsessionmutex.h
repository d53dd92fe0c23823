#pragma once

#include <QMutex>

#include <memory>

// The one mutex of an SSH login that guards its libssh session and every channel of it. The login, each
// of its tunnels and its help-chat forwarder hold a share; it goes with its last holder. It is held around
// single libssh calls only, never across a sleep or a wait, and never taken twice by one thread.
using SshSessionMutex = std::shared_ptr<QMutex>;
