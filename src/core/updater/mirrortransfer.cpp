#include "core/updater/mirrortransfer.h"

#include <QDebug>

namespace NYX {

namespace {

constexpr int kNotAvailable = -1;

// Stands in until the SFTP connector of the update check is linked here: every transfer fails at once,
// so the updater goes on with the web download folder.
class UnavailableMirrorTransfer final : public MirrorTransfer
{
public:
    int fetch(const QString &fileName, QString *error) override
    {
        if (!m_logged) {
            qInfo().noquote() << "updater: SFTP transfer not available in this build; using the web for"
                              << fileName;
            m_logged = true;
        }
        if (error)
            *error = QStringLiteral("SFTP transfer not available");
        return kNotAvailable;
    }

private:
    bool m_logged = false;
};

} // namespace

std::unique_ptr<MirrorTransfer> MirrorTransfer::create(const QString &, const QString &, const QString &)
{
    return std::make_unique<UnavailableMirrorTransfer>();
}

} // namespace NYX
