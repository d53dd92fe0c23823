#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Context;
class FglForm;

// Writes the values of DISPLAY TO, DISPLAY BY NAME, DISPLAY without names and CLEAR into a form's
// fields. A name that refers to a screen-array column (or a whole screen record of a table) is handed to
// the array writer with the row of its subscript.
class FieldBufferWriter
{
public:
    // Writes values into one row (0-based) of the screen-array column or record named (without subscript).
    using ArrayWriter = std::function<void(int row, const QString &name, const QStringList &values)>;

    explicit FieldBufferWriter(FglForm *form, ArrayWriter arrayWriter = {});

    // DISPLAY TO / BY NAME: plain names take the value at their own position and get the attributes;
    // "record.*" entries take the next values of a running position, without attributes. Positions past
    // the end of the value list are skipped. Returns the names that matched no field.
    QStringList writeByNames(const QStringList &fieldNames, const QStringList &fieldValues, int attr);
    // DISPLAY without names: the value goes to the context's field at that position. False when the
    // context has fewer fields; a negative position or no context does nothing.
    bool writeByPosition(const Context *context, int fieldNo, const QString &fieldValue, int attr);
    // CLEAR of one name or one screen record; a name that matches nothing does nothing.
    void clear(const QString &fieldName);

private:
    void writeArray(const QString &name, const QStringList &values) const;

    FglForm *m_form;
    ArrayWriter m_arrayWriter;
};
