/*
 * Measures an item by asking the view's style for its contents size, with wrapping on and the
 * viewport's width as the line width.
 */
#include "dashboard/chooser/wrappingitemdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>

QSize WrappingItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem wrapped = option;
    initStyleOption(&wrapped, index);
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // Without a view, or before its viewport has a width, there is nothing to break lines at.
    if (!view || view->viewport()->width() <= 0)
        return QStyledItemDelegate::sizeHint(option, index);
    wrapped.features |= QStyleOptionViewItem::WrapText;
    wrapped.rect = QRect(0, 0, view->viewport()->width(), 1); // a valid rectangle: its width breaks the text
    QStyle *style = view->style() ? view->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &wrapped, QSize(), view);
    size.setWidth(qMin(size.width(), view->viewport()->width()));
    return size;
}
