/*
 * Reduces each warning or critical message to a key, counts it under a mutex and builds the report
 * text when the count first meets the threshold. Both types add to the same count of a key, while
 * the threshold follows the type of the message at hand.
 */
#include "core/startup/repeatedmessagetracker.h"

#include "core/build/buildversion.h"

#include <QMutexLocker>

namespace NYX {

namespace {

const QLatin1StringView kIgnoredMessage("Unsupported scale factor");
const QLatin1StringView kGraphicsKey("[graphics] D3D/RHI swapchain or device-loss failure");

bool isGraphicsFailure(const QString &message)
{
    for (const char *marker : {"swapchain", "Device loss", "RHI-enabled backingstore"}) {
        if (message.contains(QLatin1StringView(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QString RepeatedMessageTracker::keyFor(const QString &message)
{
    // Messages that differ only after the first 160 characters are counted together.
    return isGraphicsFailure(message) ? QString(kGraphicsKey) : message.left(keyLength);
}

QString RepeatedMessageTracker::track(QtMsgType type, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return {};
    if (message.contains(kIgnoredMessage))
        return {};

    const QString key = keyFor(message);
    const int threshold = type == QtCriticalMsg ? criticalThreshold : warningThreshold;
    int count = 0;
    {
        const QMutexLocker locker(&m_mutex);
        Entry &entry = m_entries[key];
        ++entry.count;
        // After 12 warnings a critical message with the same key makes the count 13, which passes
        // 10 and reports at once; later ones stop at the flag.
        if (entry.reported || entry.count < threshold)
            return {};
        entry.reported = true;
        // Copied out because the entry may be used only under the lock, while the text is built
        // after its release.
        count = entry.count;
    }

    const QString sample = message.left(keyLength);
    QString report =
        QStringLiteral("NYX5 REPEATED QT %1\n").arg(type == QtCriticalMsg ? "CRITICAL" : "WARNING");
    report += QStringLiteral("message  : %1\n").arg(key);
    if (sample != key)
        report += QStringLiteral("sample   : %1\n").arg(sample);
    report += QStringLiteral("count    : %1 (this session)\n").arg(count);
    report += QStringLiteral("nyx_ver  : %1\n").arg(QLatin1StringView(clientVersion));
    report += QStringLiteral("----- recent protocol exchanges (newest last) -----\n");
    return report;
}

} // namespace NYX
