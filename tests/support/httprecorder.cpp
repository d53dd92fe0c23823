/*
 * Runs a Python server script as a child process and learns about its traffic through a file
 * instead of a pipe. start() passes the path of that file, then blocks until the child prints its
 * port as the first line of standard output; url() builds on this port. requests() parses the file
 * afresh on each call, one JSON object per line, and waitForRequests() polls it. The file lies in
 * the object's temporary folder, so it outlasts stop() but not the object.
 */
#include "httprecorder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 5000;

QString recordPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("requests.jsonl"));
}

} // namespace

QByteArray HttpRecorder::Request::header(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

// Tells a header with an empty value from a missing one, which header() reports alike.
bool HttpRecorder::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

HttpRecorder::~HttpRecorder()
{
    stop();
}

bool HttpRecorder::start(const QStringList &arguments, const QStringList &scriptLines)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList all{QStringLiteral(NYX_TEST_SERVERS_DIR "/") + m_script, QStringLiteral("--record"),
                    recordPath(m_dir)};
    if (!scriptLines.isEmpty()) {
        const QString scriptPath = m_dir.filePath(QStringLiteral("script.txt"));
        QFile script(scriptPath);
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("cannot write the script file");
            return false;
        }
        script.write(scriptLines.join(QLatin1Char('\n')).toUtf8() + '\n');
        script.close();
        all << QStringLiteral("--script") << scriptPath;
    }
    all += arguments;

    // Standard output is kept for the port line; the child's errors go on to the test's own
    // standard error.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(NYX_PYTHON), all);
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        m_error =
            QStringLiteral("cannot start %1: %2").arg(QStringLiteral(NYX_PYTHON), m_process.errorString());
        return false;
    }
    // The timeout starts anew with each chunk of output, so it limits the silence and not the
    // whole wait. A child that exits early ends the loop too, since waitForReadyRead then returns
    // false.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(kStartTimeoutMs)) {
            m_error = QStringLiteral("the server announced no port");
            stop();
            return false;
        }
    }
    bool ok = false;
    m_port = static_cast<quint16>(m_process.readLine().trimmed().toUInt(&ok));
    if (!ok || m_port == 0) {
        m_error = QStringLiteral("the server announced no valid port");
        stop();
        return false;
    }
    return true;
}

// Asks with SIGTERM and forces with SIGKILL only after the timeout. Returns at once when nothing
// runs, so the destructor may call it after an explicit stop().
void HttpRecorder::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = m_process.processId();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        m_process.waitForFinished(kStopTimeoutMs);
    }
}

QUrl HttpRecorder::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QList<HttpRecorder::Request> HttpRecorder::requests() const
{
    QList<Request> result;
    QFile file(recordPath(m_dir));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue; // a line still being written
        Request request;
        request.method = object.value(QLatin1String("method")).toString();
        request.path = object.value(QLatin1String("path")).toString();
        const QJsonArray headers = object.value(QLatin1String("headers")).toArray();
        for (const QJsonValue &header : headers) {
            const QJsonArray pair = header.toArray();
            request.headers.append({pair.at(0).toString().toLatin1(), pair.at(1).toString().toLatin1()});
        }
        // Bodies are stored as Base64, so binary data and line breaks survive the line-based
        // format.
        request.body =
            QByteArray::fromBase64(object.value(QLatin1String("body_base64")).toString().toLatin1());
        result.append(request);
    }
    return result;
}

bool HttpRecorder::waitForRequests(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return requests().size() >= count; }, timeoutMs);
}
