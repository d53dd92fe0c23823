#pragma once

#include <QPointer>
#include <QSortFilterProxyModel>

class QWidget;

// The proxy between a screen-array table and its TableModel. It never reorders rows by a column: the 4GL
// program sorts its arrays on the server (a header click asks it through ON KEY F29), and a client-side
// order would no longer match the program's array lines. Made without parent object for its form; it
// deletes itself once the form is gone.
class MyFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MyFilter(QWidget *form);

    QWidget *form() const { return m_form; }

    // The source model's header data for the same section, orientation and role.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Column -1 shows the model's order again; any other column is refused with a line on stderr.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QPointer<QWidget> m_form;
};
