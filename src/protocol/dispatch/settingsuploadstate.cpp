/*
 * Keeps the process-wide count in step with each object's own flag and removes the snapshot file
 * once it is sent or the object is destroyed.
 */
#include "protocol/dispatch/settingsuploadstate.h"

#include "protocol/dispatch/exchangefolder.h"

#include <QFile>

#include <atomic>

namespace {
std::atomic<int> uploadsInProgress{0};
}

SettingsUploadState::~SettingsUploadState()
{
    setUploadBusy(false);
    if (!m_snapshotName.isEmpty()) {
        QFile::remove(ExchangeFolder::filePath(m_snapshotName));
    }
}

void SettingsUploadState::setUploadBusy(bool busy)
{
    // Repeating a value leaves the count alone, so one object adds at most one.
    if (busy == m_uploadBusy) {
        return;
    }
    m_uploadBusy = busy;
    uploadsInProgress.fetch_add(busy ? 1 : -1);
}

void SettingsUploadState::snapshotSent()
{
    QFile::remove(ExchangeFolder::filePath(m_snapshotName));
    m_snapshotName.clear();
    setUploadBusy(false);
}

bool SettingsUploadState::uploadInProgress()
{
    return uploadsInProgress.load() > 0;
}
