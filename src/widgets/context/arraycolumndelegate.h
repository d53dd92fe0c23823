#pragma once

#include <QAbstractItemDelegate>

class QWidget;

// The cell-editor delegate of one screen-array column (LineEditDelegate implements it). Its object name
// is the column's field name; its parent is the table.
class ArrayColumnDelegate
{
public:
    virtual ~ArrayColumnDelegate() = default;

    // The field widget the delegate copies its cell editors from; its format and SQL type shape the
    // values sent back. May be null.
    virtual QWidget *templateEditor() const = 0;
};

// The object as a cell-editor delegate; null for anything else.
inline ArrayColumnDelegate *arrayColumnDelegate(QObject *object)
{
    return qobject_cast<QAbstractItemDelegate *>(object) ? dynamic_cast<ArrayColumnDelegate *>(object)
                                                         : nullptr;
}
