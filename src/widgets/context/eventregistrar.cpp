/*
 * Checks one server command and builds the event for it. eventFor resolves the name first, then
 * has firstInvalidEventIdPosition scan the id, and either returns a filled event or hands the
 * position to refuse, which logs and reports. The set of reported ids is the only state kept
 * between calls.
 */
#include "widgets/context/eventregistrar.h"

#include "core/incident/incidentreporter.h"

namespace {

const char kIncidentKind[] = "eventid";

bool carriesAttribute(Fgl::EventType type)
{
    return type == Fgl::BeforeField || type == Fgl::AfterField || type == Fgl::OnKey || type == Fgl::OnAction;
}

bool isLetterOrDigit(char32_t c)
{
    return QChar::isLetter(c) || QChar::isDigit(c);
}

} // namespace

namespace Fgl {

// "12-4" gives 2, and a plain letter followed by a combining accent gives 1. A comma is refused
// too, which keeps a single registered id from reading as a list in EventReply.
qsizetype firstInvalidEventIdPosition(const QString &id)
{
    if (id.isEmpty())
        return 0;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const QChar c = id.at(i);
        // A surrogate pair is judged as one character; a lone half falls through to the check
        // below and is refused.
        if (c.isHighSurrogate() && i + 1 < id.size() && id.at(i + 1).isLowSurrogate()) {
            if (!isLetterOrDigit(QChar::surrogateToUcs4(c, id.at(i + 1))))
                return i;
            ++i;
            continue;
        }
        if (!isLetterOrDigit(c.unicode()))
            return i;
    }
    return -1;
}

} // namespace Fgl

std::optional<Fgl::Event> EventRegistrar::eventFor(const QString &eventName, const QString &attribute,
                                                   const QString &id, const QString &formName)
{
    Fgl::Event event;
    // An unknown name ends here, before the id is looked at, with no log line or incident.
    if (!Fgl::eventTypeFromCommand(eventName, &event.type))
        return std::nullopt;
    const qsizetype invalidAt = Fgl::firstInvalidEventIdPosition(id);
    if (invalidAt >= 0) {
        refuse(eventName, attribute, id, formName, invalidAt);
        return std::nullopt;
    }
    event.id = id;
    if (carriesAttribute(event.type))
        event.attribute = attribute;
    return event;
}

void EventRegistrar::refuse(const QString &eventName, const QString &attribute, const QString &id,
                            const QString &formName, qsizetype position)
{
    const QString form = formName.isEmpty() ? QStringLiteral("?") : formName;
    QString cause;
    if (id.isEmpty()) {
        cause = QStringLiteral("The event id is empty.");
    } else {
        const qsizetype length = id.at(position).isHighSurrogate() && position + 1 < id.size() ? 2 : 1;
        cause = QStringLiteral("First invalid character at position %1: '%2'")
                    .arg(position)
                    .arg(id.mid(position, length));
    }
    qWarning("Event %s refused on form '%s': id '%s' is no TRIGGERED id (%s)", qPrintable(eventName),
             qPrintable(form), qPrintable(id), qPrintable(cause));

    // Keyed by the id alone: the same id under another event or form is logged again but raises no
    // second incident.
    if (m_reportedIds.contains(id))
        return;
    m_reportedIds.insert(id);
    // One arg() call fills the markers in a single pass, so a "%1" inside the server's text stays
    // as it is.
    NYX::reportIncident(
        QString::fromLatin1(kIncidentKind),
        QStringLiteral("Form: %1\nEvent: %2\nAttribute: %3\nTRIGGERED id: '%4'\n%5\n\nTRIGGERED ids must "
                       "contain only letters and digits; the event was not registered and the program will "
                       "not hear of it.")
            .arg(form, eventName, attribute, id, cause));
}
