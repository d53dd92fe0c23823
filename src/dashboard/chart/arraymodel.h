#pragma once

#include <QAbstractItemModel>

class TableView;

// The model a view over a screen array reads: the table's model, or the source model behind its
// sort/filter proxy; null without table or model.
QAbstractItemModel *arraySourceModel(const TableView *table);

// Connects the model changes that redraw such a view (dataChanged, modelReset, rowsInserted and
// layoutChanged) to a slot of the view.
template<typename View>
void connectArrayChanges(QAbstractItemModel *model, View *view, void (View::*slot)())
{
    if (!model)
        return;
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, slot);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, slot);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, slot);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, slot);
}
