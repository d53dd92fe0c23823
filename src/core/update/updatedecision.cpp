/*
 * Reads an update manifest into a key-to-text map and decides from two such maps, server and
 * installed client, whether the offered build is to be installed. The decision runs through early
 * exits: missing data first, then version order, then checksum, then the marker of a version that
 * failed before. What passes them all is offered. Apart from logging, the decision has one side
 * effect, deleting a marker that names another version.
 */
#include "core/update/updatedecision.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QVersionNumber>

namespace NYX {

namespace {

// Visits direct child elements; comments and loose text are skipped. Nested elements get no entry
// of their own, their text is joined into that of the child. The map is sorted by key, so document
// order is lost.
QMap<QString, QString> childEntries(const QDomElement &parent)
{
    QMap<QString, QString> entries;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        entries.insert(child.tagName(), child.text());
    return entries;
}

} // namespace

QMap<QString, QString> parseUpdateManifest(const QString &path, const UpdateLogWriter &log, bool *opened)
{
    // The writer is called without a test, so it must hold a function; calling an empty
    // std::function throws.
    log(QStringLiteral("[UPDATE] parseXmlFile: opening %1\n").arg(path));
    QFile file(path);
    if (opened)
        *opened = false;
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("[UPDATE] parseXmlFile: CANNOT OPEN %1\n").arg(path));
        return {};
    }
    // Set before parsing, so a caller can tell a file that could not be read (false) from one with
    // broken XML (true with an empty map).
    if (opened)
        *opened = true;
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column)) {
        log(QStringLiteral("[UPDATE] parseXmlFile: XML parse error in %1 at %2:%3: %4\n")
                .arg(path)
                .arg(line)
                .arg(column)
                .arg(message));
        return {};
    }
    const QDomElement root = document.documentElement();
    log(QStringLiteral("[UPDATE] parseXmlFile: root element=%1\n").arg(root.tagName()));
    // The format is recognised by a direct NYX_VERSION child of the root. One inside a platform
    // section does not count, so such a file goes on to the section format below.
    if (!root.firstChildElement(QStringLiteral("NYX_VERSION")).isNull()) {
        log(QStringLiteral("[UPDATE] parseXmlFile: using NEW flat format\n"));
        const QMap<QString, QString> entries = childEntries(root);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            log(QStringLiteral("[UPDATE] parseXml: %1 = %2\n").arg(it.key(), it.value()));
        return entries;
    }
    log(QStringLiteral("[UPDATE] parseXmlFile: using OLD platform-section format\n"));
    // With no such element, item(0) is a null node and its conversion a null element, which the
    // next test catches.
    const QDomElement section = document.elementsByTagName(QStringLiteral("WINDOWS")).item(0).toElement();
    if (section.isNull()) {
        log(QStringLiteral("[UPDATE] parseXmlFile: missing platform section in %1\n").arg(path));
        return {};
    }
    const QMap<QString, QString> entries = childEntries(section);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        qDebug().noquote() << "key: " << it.key() << " - value: " << it.value();
    return entries;
}

// Both flags stay false when nothing can be said or a failed version is held back, so callers must
// not read "no update" as "up to date".
UpdateDecision decideClientUpdate(const QMap<QString, QString> &server, const QMap<QString, QString> &client,
                                  bool interactive, const QString &skipMarkerPath, const UpdateLogWriter &log)
{
    UpdateDecision decision;
    log(QStringLiteral("[UPDATE] Server vars count: %1\n").arg(server.size()));
    log(QStringLiteral("[UPDATE] Client vars count: %1\n").arg(client.size()));
    if (server.isEmpty()) {
        log(QStringLiteral("[UPDATE] No server XML data — skipping update\n"));
        return decision;
    }
    // The offer is made without looking at the server's values, so offeredVersion,
    // startedIncidentText and updateRequired keep their defaults in this case.
    if (client.isEmpty()) {
        log(QStringLiteral("[UPDATE] No client versions.xml — offering update\n"));
        decision.update = true;
        return decision;
    }
    const QString key[3] = {QStringLiteral("NYX_VERSION"), QStringLiteral("NYX_RELEASE_DATE"),
                            QStringLiteral("NYX_CHECKSUM")};
    log(QStringLiteral("[UPDATE] Server: version=%1 date=%2 checksum=%3\n")
            .arg(server.value(key[0]), server.value(key[1]), server.value(key[2])));
    log(QStringLiteral("[UPDATE] Client: version=%1 date=%2 checksum=%3\n")
            .arg(client.value(key[0]), client.value(key[1]), client.value(key[2])));
    bool numeric = false;
    // Only a whole decimal number other than zero counts: "1" or " 1 " sets the flag, while "0",
    // "yes" and a missing entry leave it false.
    const int required = server.value(QStringLiteral("UPDATE_REQUIRED")).trimmed().toInt(&numeric, 10);
    decision.updateRequired = numeric && required != 0;
    decision.clientReleaseDate = client.value(key[1]);

    // Parsed so that segments compare as numbers: 5.10 is newer than 5.9, which a text comparison
    // would reverse. Parsing stops at the first part that is no number, so "5.3.1-rc" counts as
    // 5.3.1, and a missing entry gives a null version.
    const QVersionNumber serverVersion = QVersionNumber::fromString(server.value(key[0]));
    const QVersionNumber clientVersion = QVersionNumber::fromString(client.value(key[0]));
    log(QStringLiteral("[UPDATE] Server version parsed: %1  Client version parsed: %2\n")
            .arg(serverVersion.toString(), clientVersion.toString()));
    const int order = QVersionNumber::compare(serverVersion, clientVersion);
    if (order < 0) {
        log(QStringLiteral("[UPDATE] SKIP: server version older than client\n"));
        decision.upToDate = true;
        return decision;
    }
    // Checksums are compared as exact text, including case. With 5.3.0 on both sides and checksums
    // "a1" and "b2" this test fails and the build is offered again; two missing checksums count as
    // equal.
    if (serverVersion.segments() == clientVersion.segments() && server.value(key[2]) == client.value(key[2])) {
        log(QStringLiteral("[UPDATE] SKIP: same version and checksums match\n"));
        decision.upToDate = true;
        return decision;
    }
    // The marker is compared with this normalised form, not the manifest's raw text: "5.03" is
    // offered as "5.3", so the marker has to hold "5.3".
    const QString offered = serverVersion.toString();
    decision.offeredVersion = offered;
    QFile marker(skipMarkerPath);
    if (marker.open(QIODevice::ReadOnly)) {
        const QString skipped = QString::fromUtf8(marker.readAll()).trimmed();
        marker.close();
        if (!skipped.isEmpty() && skipped == offered) {
            if (!interactive) {
                log(QStringLiteral("[UPDATE] SKIP: version %1 previously failed to install; not retrying (user "
                                   "keeps working)\n")
                        .arg(offered));
                // The offer is withdrawn so that the result names no version, but upToDate stays
                // false because a newer or different build does exist. updateRequired keeps the
                // server's value.
                decision.offeredVersion.clear();
                return decision;
            }
            log(QStringLiteral("[UPDATE] version %1 previously failed; manual check -> trying again\n").arg(offered));
        } else if (!skipped.isEmpty()) {
            // Reached for a non-empty marker that names another version; an empty marker file is
            // ignored and left in place.
            marker.remove();
            log(QStringLiteral("[UPDATE] cleared stale skip marker (%1); server now offers %2\n").arg(skipped, offered));
        }
    }
    log(QStringLiteral("[UPDATE] Update available: %1 -> %2\n").arg(client.value(key[0]), offered));
    // The old version is the client's raw manifest text, the new one the parsed form.
    decision.startedIncidentText = QStringLiteral("NYX5 UPDATE STARTED\nfrom   : ") + client.value(key[0]) +
                                   QStringLiteral("\nto     : ") + offered + QStringLiteral("\n");
    decision.update = true;
    return decision;
}

} // namespace NYX
