/*
 * Builds the TRIGGERED elements in the constructor and only joins them in text(). An id without a
 * comma yields at most one element, without CNT and MAXCNT; a list is cut into parts, each
 * non-empty one given its own Response, and the elements kept are numbered at the end. A part
 * whose Response is empty is skipped.
 */
#include "widgets/context/eventreply.h"

#include "widgets/context/replyattributes.h"
#include "widgets/context/response.h"

#include <QStringList>

namespace {

const QLatin1Char kIdSeparator(',');

} // namespace

EventReply::EventReply(const Fgl::Event &event, DialogForm *form, int envelopeId)
{
    const QString envelopeAttribute = QString::fromLatin1(Reply::EnvelopeId);
    if (!event.id.contains(kIdSeparator)) {
        Response response(event, form, Response::Values::Send);
        if (response.isEmpty())
            return;
        response.element().setAttribute(envelopeAttribute, envelopeId);
        m_elements.append(response.element());
        return;
    }

    const QStringList parts = event.id.split(kIdSeparator);
    // For "a,b,," this ends at 1, so "b" counts as the last id; for "," it reaches -1 and nothing
    // is built.
    qsizetype last = parts.size() - 1;
    while (last >= 0 && parts.at(last).isEmpty())
        --last;
    for (qsizetype i = 0; i <= last; ++i) {
        if (parts.at(i).isEmpty())
            continue;
        // With a count of 1, "a,b" gives "a" the previous cell and "b" the field.
        Fgl::Event element;
        element.id = parts.at(i);
        if (i == last)
            element.field = event.field;
        // The leading ids belong to the cell being left.
        if (i < event.count)
            element.previousCell = event.previousCell;
        // The values go with the first element kept, not the first id: if "a" of "a,b" is dropped,
        // "b" carries them.
        Response response(element, form,
                          m_elements.isEmpty() ? Response::Values::Send : Response::Values::Omit);
        if (response.isEmpty())
            continue;
        response.element().setAttribute(envelopeAttribute, envelopeId);
        m_elements.append(response.element());
    }

    // Numbered last because the total is known only now: three ids with one dropped give 1 of 2
    // and 2 of 2.
    const int total = elementCount();
    for (int n = 0; n < total; ++n) {
        m_elements[n].setAttribute(QString::fromLatin1(Reply::Count), n + 1);
        m_elements[n].setAttribute(QString::fromLatin1(Reply::MaxCount), total);
    }
}

QString EventReply::text() const
{
    QStringList lines;
    lines.reserve(m_elements.size());
    for (const ReplyElement &element : m_elements)
        lines.append(element.toLine());
    return lines.join(QLatin1Char('\n'));
}
