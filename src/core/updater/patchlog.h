#pragma once

#include <QString>

namespace NYX {

// The updater's patch log, "logs/patchlog.log" in the data folder: UTF-8, every entry one line ending in
// CR LF. The first entry this object writes replaces the file, later ones are appended, so the file holds
// the latest run only. An entry that cannot be written is lost silently and the next one tries again.
class PatchLog
{
public:
    // folder: where "logs" lives (the data folder).
    explicit PatchLog(const QString &folder);

    // A value that must never reach the file (the session password); each occurrence is written as
    // "<redacted>".
    void setSecret(const QString &secret) { m_secret = secret; }

    void write(const QString &entry);

    QString filePath() const;

private:
    QString m_folder;
    QString m_secret;
    bool m_started = false;
};

} // namespace NYX
