#pragma once

#include <QMap>
#include <QString>

#include <functional>

namespace NYX {

// Receives the "[UPDATE]" lines of the update check.
using UpdateLogWriter = std::function<void(const QString &line)>;

// An update manifest (also "nyx.xml" and "versions.xml") as key -> text. Flat form: the document element
// has a NYX_VERSION child and every child is an entry (a repeated key keeps its last value); else the
// children of the first WINDOWS element anywhere. Empty on any failure; *opened tells whether the file
// could be read at all.
QMap<QString, QString> parseUpdateManifest(const QString &path, const UpdateLogWriter &log,
                                           bool *opened = nullptr);

// The comparison of the offered build (server) with the installed one (client).
struct UpdateDecision
{
    bool update = false;         // install the offered build
    bool upToDate = false;       // nothing newer: an interactive check says so
    bool updateRequired = false; // the server's UPDATE_REQUIRED
    QString offeredVersion;      // set when a build is offered against an installed version
    QString startedIncidentText; // set together with offeredVersion
    QString clientReleaseDate;   // NYX_RELEASE_DATE of the installed build, when both are known
};

// Older server: no update; equal version and checksum: up to date; equal version, other checksum: an
// update. skipMarkerPath names "update_skip_version": a start-up check does not retry the version it
// holds, a manual one does; a marker for another version is deleted. No installed data: an update.
UpdateDecision decideClientUpdate(const QMap<QString, QString> &server, const QMap<QString, QString> &client,
                                  bool interactive, const QString &skipMarkerPath, const UpdateLogWriter &log);

} // namespace NYX
