#pragma once

#include <QJsonObject>
#include <QString>

class QDateTime;

namespace NYX {

// Writes the incident file "<kind>_<yyyyMMdd_HHmmss>.log" into the pending-incident folder and posts the
// incident to the configured intake addresses. Callable from any thread. Obvious password values in the
// text are masked in the file and in the post.
void reportIncident(const QString &kind, const QString &text);

// Posts without writing a file (the kind must already be cleaned). Callable from any thread; the post
// itself always runs on the GUI thread.
void postIncident(const QString &kind, const QString &text);

// Keeps each non-empty value as the user and server named in later incidents.
void setIncidentUserAndServer(const QString &user, const QString &server);

// Notes the session start (for "session_age_s") and reads the build id once.
void noteSessionStart();

// Fire-and-forget form post of subject and message to the configured contact address.
void postContactNotice(const QString &subject, const QString &message);

// The kind with every character but ASCII letters and digits removed; "incident" when nothing remains.
QString cleanIncidentKind(const QString &kind);

// The pending-incident folder below the data folder, created on demand.
QString pendingIncidentDir();

// The first free file name "<kind>_<yyyyMMdd_HHmmss>.log" in folder; when that exists,
// "<kind>_<yyyyMMdd_HHmmss>_2.log", "_3" and so on, so incidents of one second do not replace each other.
QString incidentFilePath(const QString &folder, const QString &cleanedKind, const QDateTime &when);

// Longest detail posted in full; a longer one is cut and gets incidentTruncationMark.
inline constexpr qsizetype incidentDetailLimit = 60000;
inline constexpr char incidentTruncationMark[] = "\n...[truncated]";
QString truncateIncidentDetail(const QString &text);

// The object that is posted: kind, pcName, version, ts, user, server, qt_version, qt_build, platform,
// arch, build_id, install_dir, session_age_s (only once the session start was noted) and detail.
QJsonObject buildIncidentRecord(const QString &cleanedKind, const QString &text);

} // namespace NYX
