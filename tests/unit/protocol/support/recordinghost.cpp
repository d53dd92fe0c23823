/*
 * Keeps a record of what the protocol code asks of its handler, so that a test can compare it
 * afterwards. The writing calls defined here store their arguments or raise a counter under one
 * mutex; the getters take the same mutex and return copies, so a worker may still be writing while
 * the test reads. encodeXMLFile touches no shared state and takes no lock.
 */
#include "recordinghost.h"

#include <QByteArray>
#include <QMutexLocker>

// The handlers get this host while the members declared after them are not yet constructed, so
// their constructor must not call back into it.
RecordingHost::RecordingHost()
    : m_handlers(*this)
{
}

void RecordingHost::sendReplyNow(const QString &replyLine)
{
    QMutexLocker locker(&m_mutex);
    m_replies.append(replyLine);
}

QString RecordingHost::encodeXMLFile(const QString &base64Text) const
{
    // Enough of the handler's decoder for the tests: Base64 of UTF-8, marked so the path is visible.
    return QStringLiteral("decoded:") + QString::fromUtf8(QByteArray::fromBase64(base64Text.toUtf8()));
}

void RecordingHost::setServerCodeSet(const QString &codeSet)
{
    QMutexLocker locker(&m_mutex);
    m_codeSet = codeSet;
}

void RecordingHost::setStartupEnvironmentValue(const QString &name, const QString &value)
{
    QMutexLocker locker(&m_mutex);
    m_environment.insert(name, value);
}

void RecordingHost::refreshPicsSearchPaths()
{
    QMutexLocker locker(&m_mutex);
    ++m_searchPathRefreshes;
}

void RecordingHost::abandonCurrentProgram()
{
    QMutexLocker locker(&m_mutex);
    ++m_abandoned;
}

QStringList RecordingHost::replies() const
{
    QMutexLocker locker(&m_mutex);
    return m_replies;
}

QString RecordingHost::serverCodeSet() const
{
    QMutexLocker locker(&m_mutex);
    return m_codeSet;
}

QHash<QString, QString> RecordingHost::startupEnvironment() const
{
    QMutexLocker locker(&m_mutex);
    return m_environment;
}

int RecordingHost::searchPathRefreshes() const
{
    QMutexLocker locker(&m_mutex);
    return m_searchPathRefreshes;
}

int RecordingHost::abandonedPrograms() const
{
    QMutexLocker locker(&m_mutex);
    return m_abandoned;
}
