/*
 * Works out which BEFORE ROW and BEFORE FIELD events follow from the position of a table's cursor.
 * arrayBeforeEvent() folds the ids it finds into a single event, while rowChangeEvents() returns
 * separate events for the caller to queue. Both refresh the context's screen record row on the
 * way, so neither is a mere query.
 */
#include "screen/dialog/arraybeforeevents.h"

#include "forms/fglform.h"
#include "widgets/context/context.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QDebug>
#include <QStringList>

std::optional<Fgl::Event> arrayBeforeEvent(FglForm *form)
{
    if (!form || form->contextEvents().isEmpty())
        return std::nullopt;
    auto *table = qobject_cast<TableView *>(form->currentFieldWidget());
    if (!table || !table->filter() || !table->tableModel())
        return std::nullopt;
    const int column = table->currentIndex().column();
    if (column < 0 || column >= table->tableModel()->columnCount())
        return std::nullopt;

    QStringList ids;
    for (const Fgl::Event &event : form->currentContextEvents()) {
        if (event.type == Fgl::BeforeRow) {
            qDebug() << "sende before row" << event.id;
            ids.append(event.id);
            // An armed form keeps the event: the program hears of the row here, its next wait owes it
            // nothing more.
            if (form->b_getch_swin)
                table->clearRowChangedMark();
            break;
        }
    }
    const QList<Fgl::Event> beforeField =
        form->findContextEvents(Fgl::BeforeField, table->getColumnName(column));
    if (!beforeField.isEmpty()) {
        qDebug() << "sende before field" << beforeField.first().id;
        ids.append(beforeField.first().id);
    }
    qDebug() << "sending event...";
    // Done before the check for an empty id list, so the context follows the cursor even when no
    // event results.
    if (Context *context = form->context())
        context->refreshScreenRecordRow();
    if (ids.isEmpty())
        return std::nullopt;
    Fgl::Event event;
    event.type = Fgl::BeforeField;
    // A row event with id 12 and a field event with id 15 give "12,15". The type is BeforeField
    // even when only a row event was found.
    event.id = ids.join(QLatin1Char(','));
    return event;
}

QList<Fgl::Event> rowChangeEvents(FglForm *form, TableView *table)
{
    Context *context = form ? form->context() : nullptr;
    if (!context || !table || !table->filter() || !table->tableModel())
        return {};
    const QModelIndex current = table->currentIndex();
    if (!current.isValid())
        return {};
    const int screenLine = current.row() + 1;
    const int arrayLine =
        form->isSortAllowed() ? table->filter()->mapToSource(current).row() + 1 : current.row() + 1;
    context->refreshScreenRecordRow();
    context->setOption(ContextOption::ScrLine, screenLine);
    context->setOption(ContextOption::ArrLine, arrayLine);

    QList<Fgl::Event> events;
    Fgl::Event beforeRow;
    beforeRow.type = Fgl::BeforeRow;
    // The event serves as the search pattern and is replaced by the answer; an empty id counts as
    // not registered.
    beforeRow = form->getFormEvent(beforeRow);
    if (!beforeRow.id.isEmpty())
        events.append(beforeRow);
    Fgl::Event beforeField;
    beforeField.type = Fgl::BeforeField;
    beforeField.attribute = table->getColumnName(current.column());
    beforeField = form->getFormEvent(beforeField);
    if (!beforeField.id.isEmpty())
        events.append(beforeField);
    return events;
}
