#include "forms/queue/fieldchangereport.h"

#include "forms/fglform.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QAbstractItemModel>
#include <QModelIndex>

bool FieldChangeReport::tellCurrentTable(FglForm &form)
{
    auto *table = qobject_cast<TableView *>(form.currentFocus());
    if (!table || !table->tableModel())
        return false;
    // The cells are those of the model the view shows (the sort proxy over the table model): the
    // table's cursor handling maps them to the rows of the model itself.
    const QAbstractItemModel *model = table->model();

    if (form.isInInputArray())
        table->fieldChanged(QModelIndex(), QModelIndex());
    if (form.isInDisplayArray()) {
        // Whoever reports the held-back row change clears the table's mark of it; once it is clear,
        // the program has heard of the change already (the next input wait told it).
        if (!table->deferredRowChange())
            return true;
        table->setDeferredRowChange(false);
        const QModelIndex cursor = table->currentIndex();
        if (cursor.row() <= 0) {
            const QModelIndex first = model->index(0, 0);
            table->fieldChanged(first, first);
        } else {
            table->fieldChanged(model->index(cursor.row(), cursor.column()),
                                model->index(cursor.row() - 1, cursor.column()));
        }
        return true;
    }
    table->fieldChanged(QModelIndex(), QModelIndex());
    return true;
}
