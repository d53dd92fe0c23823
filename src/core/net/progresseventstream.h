#pragma once

#include "core/net/eventstreamreader.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <functional>

// The event stream of an answering service: JSON events of type "progress" tell what is being done, one of
// type "done" ends the answer, with "status" "ok" or an error. Events of other types are passed over.
class ProgressEventStream
{
public:
    using ProgressHandler = std::function<void(const QString &message)>;
    using DoneHandler = std::function<void(const QJsonObject &event, bool ok)>;

    // Feeds the next bytes of the stream and hands every event they complete to its handler, in order.
    void feed(QByteArrayView bytes, const ProgressHandler &onProgress, const DoneHandler &onDone);
    // The stream has ended.
    void finish() { m_reader.finish(); }
    // True once the "done" event has come.
    bool answered() const { return m_answered; }

private:
    EventStreamReader m_reader;
    bool m_answered = false;
};
