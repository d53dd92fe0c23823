#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>

#include <string>

// Reads a server-sent event stream ("text/event-stream") as the bytes arrive, in chunks of any size.
// Lines end with CRLF, LF or CR; a blank line dispatches the event collected so far; lines that begin
// with ":" are comments; the values of several "data" lines are joined with a line feed. Only events of
// the default type ("message", or none named) are delivered; an event still open when the stream ends is
// dropped. Widget-free and without signals, so both network clients of the assistant share it.
class EventStreamReader
{
public:
    // Feeds the next bytes of the stream; returns the data of every event completed by them, in order.
    QList<QByteArray> feed(QByteArrayView bytes)
    {
        // A single byte inside a line, as a slow link hands them over, costs no call.
        if (bytes.size() == 1 && !m_lastWasCr && bytes.front() != '\n' && bytes.front() != '\r') {
            m_line.push_back(bytes.front());
            return {};
        }
        return feedLines(bytes);
    }

    // The stream has ended: forgets a half-read line and an event without its blank line.
    void finish();

    // The data of one event read as a JSON object; the empty object when it is no JSON object.
    static QJsonObject jsonObject(const QByteArray &data);

private:
    QList<QByteArray> feedLines(QByteArrayView bytes);
    void processLine(QByteArrayView line, QList<QByteArray> &events);
    void dispatch(QList<QByteArray> &events);

    // A line cut by the end of a chunk (a plain string: appending a byte at a time must stay cheap).
    std::string m_line;
    QByteArray m_data;
    QByteArray m_eventType;
    bool m_lastWasCr = false;
    bool m_atStart = true;
};
