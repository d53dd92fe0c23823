/*
 * Feeds chunks to the reader and calls the handler chosen by the "type" of each completed event,
 * before feed returns.
 */
#include "core/net/progresseventstream.h"

namespace {

const QString kTypeKey = QStringLiteral("type");
const QString kMessageKey = QStringLiteral("message");
const QString kStatusKey = QStringLiteral("status");
const QLatin1String kProgressType("progress");
const QLatin1String kDoneType("done");
const QLatin1String kStatusOk("ok");

} // namespace

void ProgressEventStream::feed(QByteArrayView bytes, const ProgressHandler &onProgress, const DoneHandler &onDone)
{
    for (const QByteArray &data : m_reader.feed(bytes)) {
        const QJsonObject event = EventStreamReader::jsonObject(data);
        const QString type = event.value(kTypeKey).toString();
        if (type == kProgressType) {
            onProgress(event.value(kMessageKey).toString());
        } else if (type == kDoneType) {
            // Set first, so answered() is already true inside onDone.
            m_answered = true;
            // A missing or non-text status reads as an empty string and so reports false.
            onDone(event, event.value(kStatusKey).toString() == kStatusOk);
        }
    }
}
