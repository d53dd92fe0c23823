#pragma once

#include <QString>

class FglForm;
class QComboBox;

// The 4GL program's run-time changes and questions about the item lists of combo-box fields, addressed
// by field id (the position in the form's field list). Each item shows a display text and carries a
// value (its item data, what the program calls the item's name). A list change also reaches a
// screen-array column whose cells are edited with a combo box: the column's shared item list changes.
// The questions answer only for plain combo-box fields; each has a default answer for everything else.
// Item positions the program passes are 1-based; the position it is told is 0-based. GUI thread only.
class ComboBoxCommands
{
public:
    explicit ComboBoxCommands(FglForm *form);

    // Appends an item (duplicates allowed).
    void addItem(int fieldId, const QString &value, const QString &text);
    // Removes the first item showing exactly that text.
    void removeItem(int fieldId, const QString &text);
    // Empties the list and the edit text; nothing for the field id -1.
    void clear(int fieldId);

    // "-1" when the field is no combo box.
    QString itemCount(int fieldId) const;
    // The value or display text at a 1-based position; "" when there is none.
    QString itemName(int fieldId, int position) const;
    QString itemText(int fieldId, int position) const;
    // The 0-based position of the first item showing exactly that text; "-1" when none.
    QString indexOf(int fieldId, const QString &text) const;
    // The column and SQL table the field is bound to; "" for no field.
    QString columnName(int fieldId) const;
    QString tableName(int fieldId) const;
    // The field id of a field name; "-1" when the form has no field of that name.
    QString fieldIdOf(const QString &fieldName) const;

    static constexpr QLatin1StringView notFound{"-1"};

private:
    // The list a change works on: the combo-box field, or the template editor of a combo-box column.
    QComboBox *listTarget(int fieldId) const;
    // The combo-box field itself; null for any other field.
    QComboBox *queryTarget(int fieldId) const;

    FglForm *m_form;
};
