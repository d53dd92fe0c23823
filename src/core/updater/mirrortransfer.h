#pragma once

#include <QString>

#include <memory>

namespace NYX {

// Fetches one file from the application server into the data folder (the local mirror). The updater
// reaches the server's update folder only through this interface.
class MirrorTransfer
{
public:
    virtual ~MirrorTransfer() = default;

    // Transfers fileName; blocks, keeping the caller's events running. Returns 0 on success, else a
    // non-zero code with *error describing it.
    virtual int fetch(const QString &fileName, QString *error) = 0;

    // The transfer of this build for the session values.
    static std::unique_ptr<MirrorTransfer> create(const QString &user, const QString &password,
                                                  const QString &server);
};

} // namespace NYX
