#include "netbirdstandin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QUuid>

#include <csignal>

namespace {

// A file that is missing or cannot be opened reads as empty, so the readers below return an empty
// list before the first call.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

NetBirdStandIn::NetBirdStandIn()
{
    const QString base = qEnvironmentVariable("NYX_TEST_ROOT", QDir::tempPath());
    m_folder = base + QStringLiteral("/netbird-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(m_folder);
    // The shell replaces itself with Python through exec, and "$@" passes the caller's arguments
    // on unchanged, even those with spaces.
    write(QStringLiteral("netbird"), "#!/bin/sh\nexec '" NYX_PYTHON "' '" NYX_TEST_SERVERS_DIR
                                     "/netbird_standin.py' --dir '" +
                                         m_folder.toUtf8() + "' \"$@\"\n");
    // A newly written file is not executable; without the owner's execute right the script could
    // not be started as a program.
    QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setDeployment(QStringLiteral("vpnAgentProgram"), program());
}

NetBirdStandIn::~NetBirdStandIn()
{
    const QByteArray pid = readAll(m_folder + QStringLiteral("/server.pid")).trimmed();
    // toInt() gives 0 for text that is no number, and kill() with 0 or a negative id would signal
    // a whole process group, perhaps the test itself.
    if (!pid.isEmpty() && pid.toInt() > 0)
        ::kill(pid.toInt(), SIGTERM);
    setDeployment(QStringLiteral("vpnAgentProgram"), QString());
    QDir(m_folder).removeRecursively();
}

void NetBirdStandIn::setStatus(const QString &text)
{
    write(QStringLiteral("status"), text.toUtf8());
}

void NetBirdStandIn::setExitCode(const QString &command, int code)
{
    // The command is part of the file name: code 1 for "up" puts "1" into "exit-up", so each
    // command has its own code.
    write(QStringLiteral("exit-") + command, QByteArray::number(code));
}

void NetBirdStandIn::setStatusAfterUp(const QString &text)
{
    write(QStringLiteral("up-status"), text.toUtf8());
}

void NetBirdStandIn::serveAfterUp(const QString &host, const QString &out)
{
    write(QStringLiteral("up-serve"), (host + QLatin1Char(' ') + out).toUtf8());
}

QList<QStringList> NetBirdStandIn::calls() const
{
    QList<QStringList> result;
    for (const QByteArray &line : readAll(m_folder + QStringLiteral("/calls.jsonl")).split('\n')) {
        // Splitting after the last line break leaves an empty piece, which must not count as a
        // call.
        if (line.trimmed().isEmpty())
            continue;
        QStringList arguments;
        for (const QJsonValue &value : QJsonDocument::fromJson(line).array())
            arguments << value.toString();
        result << arguments;
    }
    return result;
}

QList<QStringList> NetBirdStandIn::commandLines() const
{
    QList<QStringList> result;
    for (const QByteArray &line : readAll(m_folder + QStringLiteral("/seen.jsonl")).split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList parts;
        for (const QJsonValue &value :
             QJsonDocument::fromJson(line).object().value(QLatin1String("cmdline")).toArray())
            parts << value.toString();
        result << parts;
    }
    return result;
}

QStringList NetBirdStandIn::setupKeys() const
{
    QStringList result;
    for (const QByteArray &line : readAll(m_folder + QStringLiteral("/seen.jsonl")).split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonValue key = QJsonDocument::fromJson(line).object().value(QLatin1String("NB_SETUP_KEY"));
        // A call without the key still adds an entry, so the positions match those of
        // commandLines().
        result << (key.isString() ? key.toString() : QString());
    }
    return result;
}

void NetBirdStandIn::setDeployment(const QString &key, const QString &value)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Deployment"));
    if (value.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, value);
    // Writes the change out now, so a separate process or settings object can read it.
    settings.sync();
}

void NetBirdStandIn::write(const QString &name, const QByteArray &content)
{
    QFile file(m_folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

bool clientFilesHold(const QByteArray &text)
{
    for (const char *variable : {"HOME", "LOCALAPPDATA", "TMPDIR"}) {
        // Hidden files are searched too, while symbolic links are skipped. The search ends at the
        // first file that holds the text.
        QDirIterator files(qEnvironmentVariable(variable), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            if (readAll(files.next()).contains(text))
                return true;
        }
    }
    return false;
}
