#pragma once

#include <QList>

class FglForm;
class TableView;

// The local cursor moves of a form in DISPLAY ARRAY and INPUT ARRAY: next and previous cell (an
// INPUT ARRAY grows by one row at its end while it may), next, previous, first and last row of every
// enabled table, and the client's own insert-row and delete-row actions. Every move goes through
// TableView::setCurrentField, which raises the row and field events. Owned by its form; GUI thread.
class ArrayNavigator
{
public:
    explicit ArrayNavigator(FglForm *form);

    void nextField(bool change);
    void prevField(bool sendEvent);
    void nextRow(bool sendEvent);
    void prevRow(bool sendEvent);
    void firstRow();
    void lastRow();
    void insertRowAction();
    void deleteRowAction();

private:
    // The enabled tables of the dialog's field list that show a table model.
    QList<TableView *> dialogTables() const;
    // The enabled tables among the form's widgets, in the order of the widget tree.
    QList<TableView *> formTables() const;
    void endOfArray(TableView *table, int row, int column);

    FglForm *m_form;
};
