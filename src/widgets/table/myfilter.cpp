/*
 * Passes header queries to the source model with the section unmapped, and lets only negative
 * columns reach the base class's sort. A form given at construction ends the proxy's life through
 * its destroyed signal.
 */
#include "widgets/table/myfilter.h"

#include <QWidget>

#include <cstdio>

MyFilter::MyFilter(QWidget *form)
    : QSortFilterProxyModel(nullptr)
    , m_form(form)
{
    // Nothing else owns the proxy; without this every closed form would leave its arrays behind.
    if (form)
        connect(form, &QObject::destroyed, this, &QObject::deleteLater);
}

QVariant MyFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    QAbstractItemModel *source = sourceModel();
    // An unset source model is tolerated and gives an invalid QVariant.
    return source ? source->headerData(section, orientation, role) : QVariant();
}

void MyFilter::sort(int column, Qt::SortOrder order)
{
    if (column < 0) {
        QSortFilterProxyModel::sort(column, order);
        return;
    }
    std::fprintf(
        stderr,
        ">>> MyFilter::sort col=%d \xE2\x80\x94 BLOCKED (client reorder desyncs the 4GL order; sort is "
        "server-side via F29)\n",
        column);
    std::fflush(stderr);
}
