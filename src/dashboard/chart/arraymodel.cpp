/*
 * Looks through a single sort/filter proxy, so row numbers used with the result are source rows,
 * not displayed ones.
 */
#include "dashboard/chart/arraymodel.h"

#include "widgets/table/tableview.h"

#include <QSortFilterProxyModel>

QAbstractItemModel *arraySourceModel(const TableView *table)
{
    QAbstractItemModel *model = table ? table->model() : nullptr;
    if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(model))
        return proxy->sourceModel();
    return model;
}
