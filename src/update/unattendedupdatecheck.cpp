#include "update/unattendedupdatecheck.h"

#include "update/downloadmanager.h"
#include "update/masterupdate.h"

#include <QObject>
#include <QTimer>

namespace NYX {

namespace {

std::function<void(DownloadManager &)> &preparation()
{
    static std::function<void(DownloadManager &)> prepare;
    return prepare;
}

void startCheck()
{
    auto *manager = new DownloadManager(false);
    UnattendedUpdateCheck::prepare(*manager);
    QObject::connect(manager, &DownloadManager::checkFinished, manager, &QObject::deleteLater);
    QTimer::singleShot(0, manager, [manager] { manager->searchForUpdate(); });
}

} // namespace

bool UnattendedUpdateCheck::appliesTo(const QString &programPath)
{
    if (programPath.contains(QLatin1String("NYX_backup")))
        return false;
    return !programPath.contains(QLatin1String("NYX")) || programPath.contains(QLatin1String("NYX4")) ||
           programPath.contains(QLatin1String("NYX5"));
}

void UnattendedUpdateCheck::start()
{
    // The legacy update is asynchronous (it fetches over the network); the check is created once it has
    // ended instead of waiting for it in a nested event loop.
    auto *legacy = new MasterUpdate;
    QObject::connect(legacy, &MasterUpdate::done, legacy, &startCheck);
    legacy->run();
}

void UnattendedUpdateCheck::setPreparation(std::function<void(DownloadManager &)> prepare)
{
    preparation() = std::move(prepare);
}

void UnattendedUpdateCheck::prepare(DownloadManager &manager)
{
    if (const auto &prepare = preparation())
        prepare(manager);
}

} // namespace NYX
