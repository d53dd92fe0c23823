/*
 * Cuts chunks of bytes into lines and gathers the lines into events, with the unfinished line and
 * event kept in members between calls. feedLines finds the line ends and hands each complete line
 * to processLine, which collects the data and the event type. A blank line leads to dispatch,
 * which adds the data to the caller's list or drops it.
 */
#include "core/net/eventstreamreader.h"

#include <QJsonDocument>

#include <utility>

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
constexpr QByteArrayView kDataField("data");
constexpr QByteArrayView kEventField("event");
constexpr QByteArrayView kDefaultType("message");

} // namespace

QList<QByteArray> EventStreamReader::feedLines(QByteArrayView bytes)
{
    QList<QByteArray> events;
    const char *position = bytes.data();
    const char *const end = position + bytes.size();
    while (position < end) {
        if (m_lastWasCr) {
            // The line feed of a CRLF pair that was cut between two chunks.
            m_lastWasCr = false;
            // Without this skip the line feed of "data: a\r\n" would count as a blank line and
            // dispatch the event too early.
            if (*position == '\n') {
                ++position;
                continue;
            }
        }
        const char *lineEnd = position;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        if (lineEnd == end) {
            m_line.append(position, lineEnd - position);
            break;
        }
        // A line that lies whole within the chunk is processed in place, without a copy into
        // m_line.
        if (m_line.empty()) {
            processLine(QByteArrayView(position, lineEnd - position), events);
        } else {
            m_line.append(position, lineEnd - position);
            processLine(QByteArrayView(m_line.data(), qsizetype(m_line.size())), events);
            m_line.clear();
        }
        m_lastWasCr = *lineEnd == '\r';
        position = lineEnd + 1;
    }
    return events;
}

void EventStreamReader::finish()
{
    m_line = std::string();
    m_data.clear();
    m_eventType.clear();
    m_lastWasCr = false;
    // A byte order mark is then accepted again on the first line of a following stream.
    m_atStart = true;
}

QJsonObject EventStreamReader::jsonObject(const QByteArray &data)
{
    return QJsonDocument::fromJson(data).object();
}

void EventStreamReader::processLine(QByteArrayView line, QList<QByteArray> &events)
{
    if (m_atStart) {
        m_atStart = false;
        if (line.startsWith(kByteOrderMark))
            line = line.sliced(kByteOrderMark.size());
    }
    if (line.isEmpty()) {
        dispatch(events);
        return;
    }
    if (line.front() == ':')
        return;
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView field = colon < 0 ? line : line.first(colon);
    QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
    // One blank only: "data:  x" keeps the second and yields " x".
    if (value.startsWith(' '))
        value = value.sliced(1);
    if (field == kDataField) {
        m_data.append(value);
        // Added even after an empty value, so that a bare "data" line still counts as data. The
        // lines "data: a" and "data: b" gather as "a\nb\n", and dispatch cuts the last line feed.
        m_data.append('\n');
    } else if (field == kEventField) {
        m_eventType = value.toByteArray();
    }
    // "id" and "retry" only matter to a reconnecting reader; unknown fields are ignored.
}

void EventStreamReader::dispatch(QList<QByteArray> &events)
{
    if (m_data.isEmpty()) {
        // The type must not carry over to the next event.
        m_eventType.clear();
        return;
    }
    m_data.chop(1);
    if (m_eventType.isEmpty() || m_eventType == kDefaultType)
        events.append(std::exchange(m_data, QByteArray()));
    else
        m_data.clear();
    m_eventType.clear();
}
