#pragma once

#include <QStyledItemDelegate>

// Item delegate of a list whose texts wrap: an item is as tall as its text needs when it is broken into
// lines at the width of the list's viewport. A plain list view measures its items without a width, so a
// long text stays one line there although the view wraps it.
class WrappingItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
