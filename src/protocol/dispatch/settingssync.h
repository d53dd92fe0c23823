#pragma once

#include <QString>
#include <QStringList>

class DispatchHost;
class SettingsUploadState;

// The synchronisation of settings.ini with the server for one connection: the upload when the user logs
// off (in chunks or as a snapshot file the server fetches with REQUESTFILE), the download when the user
// logs on (in chunks or as a file the server sent with FILE, merged into the local file), and the
// whole-file forms. Every function answers the values of its sub-action; action is the sub-action's name
// as the program sent it (for log lines and incidents). Runs on the protocol worker thread; every read
// and write of settings.ini holds settingsIniMutex().
class SettingsSync
{
public:
    SettingsSync(DispatchHost &host, SettingsUploadState &upload);

    QStringList uploadStart(const QString &action);
    QStringList uploadFile(const QString &action);
    QStringList uploadNext();
    static QStringList hash();

    QStringList downloadStart();
    QStringList downloadChunk(const QString &chunk);
    QStringList downloadEnd(const QString &action);
    QStringList downloadFile(const QString &action, const QString &fileName);

    static QStringList readWhole();
    static QStringList writeWhole(const QString &markedText);

    // State between sub-actions, for tests.
    const QString &uploadText() const { return m_uploadText; }
    qsizetype uploadOffset() const { return m_uploadOffset; }
    const QString &receiveBuffer() const { return m_receiveBuffer; }

private:
    struct UploadRead;
    UploadRead readForUpload(const QString &action, bool snapshot);
    QStringList merge(const QString &action, bool fromFile, bool transferFilePresent);
    void writeProgramVersions();

    DispatchHost &m_host;
    SettingsUploadState &m_upload;
    QString m_uploadText;
    qsizetype m_uploadOffset = 0;
    QString m_receiveBuffer;
};
