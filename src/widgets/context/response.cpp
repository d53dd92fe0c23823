/*
 * Builds the reply to one dialog event entirely inside the constructor. It first settles which
 * event is being answered, then writes the form state as attributes of the root element, and last
 * adds the array cursor and the field values that the current mode calls for. Until an event is
 * accepted the reply counts as empty, and every early return before that point leaves it so.
 * Building a reply also uses up state of the form and its context (the buffer-touched flag, the
 * changed-count flag, the first row to sync), so a second reply built for the same event can
 * differ from the first.
 */
#include "widgets/context/response.h"

#include "core/log/functiontrace.h"
#include "widgets/context/arraycolumndelegate.h"
#include "widgets/context/context.h"
#include "widgets/context/dialogform.h"
#include "widgets/context/eventregistrar.h"
#include "widgets/context/replyattributes.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/touchedflag.h"

#include <QAbstractProxyModel>
#include <QVariant>

namespace {

const char kTraceClass[] = "Response";

// Gives the 0-based row in the source model when the index belongs to a proxy, such as a sorted
// view. One proxy level is undone; an index of any other model keeps its own row.
int rowInTableModel(const QModelIndex &index)
{
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        return proxy->mapToSource(index).row();
    return index.row();
}

// Array cells keep their line breaks as line feeds only.
QString cellLineBreaks(QString value)
{
    // The pair goes first: replacing single carriage returns before it would turn one "\r\n" into
    // two line feeds.
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return value;
}

} // namespace

Response::Response(const Fgl::Event &event, DialogForm *form, Values values)
    : m_form(form)
    , m_root(QString::fromLatin1(Reply::Triggered))
{
    NYX::traceFunction(kTraceClass, "Response", "Fgl::Event event, FglForm *form");
    if (!m_form) {
        qWarning("Response: no form to answer event '%s'", qPrintable(event.id));
        return;
    }
    // May be null; the helpers below check it before use.
    m_context = m_form->dialogContext();

    Fgl::Event reply;
    if (!chooseReplyEvent(event, &reply))
        return;
    m_empty = false;

    m_root.setAttribute(QString::fromLatin1(Reply::Id), reply.id);
    m_root.setAttribute(QString::fromLatin1(Reply::BufferTouched), m_form->bufferTouched() ? 1 : 0);
    m_root.setAttribute(QString::fromLatin1(Reply::LastCursor), m_form->lastCursor());
    // Cleared only after the old value went into the reply above; the other way round an AFTER
    // FIELD reply would report 0 every time. The type tested is that of the registered event,
    // copied by chooseReplyEvent.
    if (reply.type == Fgl::AfterField)
        m_form->setBufferNotTouched();

    // A field named by the event wins over the one that has the focus now, which may already be
    // another one.
    const QString inField =
        event.field.isEmpty() ? getWidgetColName(m_form->currentFieldWidget()) : event.field;
    if (!inField.isEmpty() && !m_form->hasDialog() && !m_form->hasEnabledRingMenu())
        m_root.setAttribute(QString::fromLatin1(Reply::InField), inField);

    const int mode = m_form->currentMode();
    const bool array = mode == Context::DisplayArray || mode == Context::InputArray;
    // Done before the test of values, so a reply with Values::Omit still carries the array cursor.
    if (array)
        addArrayCursor(event);

    if (values != Values::Send)
        return;
    // INPUT and CONSTRUCT send one value per field, the array modes whole rows. The previous
    // cell's row is passed counted from 1, which leaves 0 free to mean that there is no previous
    // cell.
    if (mode == Context::Input || mode == Context::Construct)
        addSyncValues();
    else if (array)
        addScreenRecSyncValues(event.id, event.previousCell.isValid() ? event.previousCell.row() + 1 : 0);
}

// On success *reply is the raised event, completed with the type of the registered event of the
// same id and, if it has no attribute, with the registered one. On false *reply is untouched and
// the constructor leaves the Response empty.
bool Response::chooseReplyEvent(const Fgl::Event &event, Fgl::Event *reply)
{
    const qsizetype invalidAt = Fgl::firstInvalidEventIdPosition(event.id);
    if (invalidAt >= 0) {
        // Registration refuses such ids; one that still turns up is dropped here, never sent.
        if (event.id.isEmpty())
            qWarning("Response: event without id on form '%s' not sent", qPrintable(m_form->formName()));
        else
            qWarning(
                "Response: event id '%s' on form '%s' has an invalid character at position %lld; not sent",
                qPrintable(event.id), qPrintable(m_form->formName()), static_cast<long long>(invalidAt));
        return false;
    }

    // These two are answered without being registered and keep the type they were raised with.
    if (event.id == QLatin1String(Reply::Accept) || event.id == QLatin1String(Reply::Interrupt)) {
        *reply = event;
        return true;
    }

    const QList<Fgl::Event> registered = m_form->currentContextEvents();
    for (const Fgl::Event &candidate : registered) {
        if (candidate.id != event.id)
            continue;
        *reply = event;
        reply->type = candidate.type;
        if (reply->attribute.isEmpty())
            reply->attribute = candidate.attribute;
        const int mode = m_form->currentMode();
        const bool array = mode == Context::DisplayArray || mode == Context::InputArray;
        // Runs before the constructor reads the counters and row values from the context, so the
        // reply is built from the state after the refresh.
        if (array && m_context && (reply->type == Fgl::BeforeField || reply->type == Fgl::BeforeRow))
            m_context->refreshScreenRecordRow();
        return true;
    }

    // With no events registered at all the miss is not logged.
    if (!registered.isEmpty())
        qWarning("Event not found: id '%s' on form '%s'; nothing sent", qPrintable(event.id),
                 qPrintable(m_form->formName()));
    return false;
}

void Response::addArrayCursor(const Fgl::Event &event)
{
    const int arrCount = m_context ? m_context->getOption(ContextOption::ArrCount) : 0;
    int scrLine = m_context ? m_context->getOption(ContextOption::ScrLine) : 0;
    int arrLine = m_context ? m_context->getOption(ContextOption::ArrLine) : 0;
    if (event.previousCell.isValid()) {
        scrLine = event.previousCell.row() + 1;
        arrLine = m_form->isSortAllowed() ? rowInTableModel(event.previousCell) + 1 : scrLine;
    }
    m_root.setAttribute(QString::fromLatin1(Reply::ArrCount), qMax(1, arrCount));
    m_root.setAttribute(QString::fromLatin1(Reply::ScrLine), qMax(1, scrLine));
    m_root.setAttribute(QString::fromLatin1(Reply::ArrLine), qMax(1, arrLine));
}

void Response::addSyncValues()
{
    ReplyElement svs(QString::fromLatin1(Reply::Values));
    const QList<QObject *> fields = m_context ? m_context->fieldList() : QList<QObject *>();
    // The names once for all the values.
    const QString value = QString::fromLatin1(Reply::Value);
    const QString fieldName = QString::fromLatin1(Reply::FieldName);
    const QString touched = QString::fromLatin1(Reply::Touched);
    for (QObject *field : fields) {
        ReplyElement sv(value);
        sv.setAttribute(fieldName, field->objectName());
        // An array column has no single text to send, but its element is still added, so the
        // values stay in step with the field list.
        if (arrayColumnDelegate(field)) {
            sv.setAttribute(touched, 0);
        } else {
            sv.setAttribute(touched, field->property(TouchedFlag::property).toInt());
            sv.setText(fieldText(field));
        }
        svs.appendChild(sv);
    }
    m_root.appendChild(svs);
}

// Sends whole rows for INPUT ARRAY; DISPLAY ARRAY returns without adding an element. row counts
// from 1, and 0 means that no row was left.
void Response::addScreenRecSyncValues(const QString &id, int row)
{
    if (!m_context)
        return;
    const int count = m_context->getOption(ContextOption::ArrCount);
    const int line = row > 0 ? row : qMax(1, m_context->getOption(ContextOption::ScrLine));
    if (m_context->type() != Context::InputArray)
        return;

    QList<int> rows;
    // The first case that fits decides: all rows when the statement ends, else the row just left,
    // else the rows around a changed count, else the current line.
    if (id == QLatin1String(Reply::Accept) || id == QLatin1String(Reply::Interrupt)) {
        for (int n = 1; n <= count; ++n)
            rows.append(n);
    } else if (row > 0) {
        rows.append(row);
    } else if (m_context->arrCountChanged()) {
        // The flag is used up only in this branch; a reply for a row just left keeps it set for a
        // later one. A count of 5 gives rows 4 and 5, a count of 0 gives row 1.
        m_context->setArrCountChanged(false);
        if (count >= 2)
            rows << count - 1 << count;
        else
            rows << count + 1;
    } else {
        rows.append(line);
    }

    // Read and reset together, so the request is met once. Rows already chosen are not repeated:
    // from row 3 with a count of 5 and row 4 chosen, the order sent is 4, 3, 5. A value of 0 adds
    // nothing.
    const int syncFrom = m_context->syncFromRow();
    m_context->setSyncFromRow(0);
    for (int n = syncFrom; syncFrom > 0 && n <= count; ++n) {
        if (!rows.contains(n))
            rows.append(n);
    }

    ReplyElement syncRows(QString::fromLatin1(Reply::SyncRows));
    for (int n : rows) {
        ReplyElement rowElement(QString::fromLatin1(Reply::Row));
        rowElement.setAttribute(QString::fromLatin1(Reply::Subscript), n);
        ReplyElement svs(QString::fromLatin1(Reply::Values));
        // Rows count from 1 in the reply but from 0 in this call.
        const QStringList values = m_context->getScreenRecordValues(n - 1);
        for (const QString &value : values) {
            ReplyElement sv(QString::fromLatin1(Reply::Value));
            sv.setText(cellLineBreaks(value));
            svs.appendChild(sv);
        }
        rowElement.appendChild(svs);
        syncRows.appendChild(rowElement);
    }
    m_root.appendChild(syncRows);
}
