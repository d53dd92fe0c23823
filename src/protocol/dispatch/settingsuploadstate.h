#pragma once

#include <QString>

// The settings upload of one connection: the name of a settings snapshot waiting in the exchange folder
// for the server to fetch it, and the upload-busy flag. Every change of the flag moves a process-wide
// count of connections with an upload under way; the main window waits for it before quitting.
class SettingsUploadState
{
public:
    SettingsUploadState() = default;
    // Turns the flag off and deletes a snapshot the server never fetched.
    ~SettingsUploadState();

    SettingsUploadState(const SettingsUploadState &) = delete;
    SettingsUploadState &operator=(const SettingsUploadState &) = delete;

    const QString &snapshotName() const { return m_snapshotName; }
    void setSnapshotName(const QString &name) { m_snapshotName = name; }

    bool uploadBusy() const { return m_uploadBusy; }
    void setUploadBusy(bool busy);

    // The server fetched the snapshot: its file is deleted, the name emptied and the flag turned off.
    void snapshotSent();

    // True while any connection has a settings upload under way.
    static bool uploadInProgress();

private:
    QString m_snapshotName;
    bool m_uploadBusy = false;
};
