#pragma once

#include <QString>
#include <QStringList>

class Context;
class FglForm;

// Writes the values of DISPLAY TO, DISPLAY BY NAME, DISPLAY without names and CLEAR into a form's
// fields. Screen-array cells are left to the array commands.
class FieldBufferWriter
{
public:
    explicit FieldBufferWriter(FglForm *form);

    // DISPLAY TO / BY NAME: plain names take the value at their own position and get the attributes;
    // "record.*" entries take the next values of a running position, without attributes. Positions past
    // the end of the value list are skipped. Returns the names that matched no field.
    QStringList writeByNames(const QStringList &fieldNames, const QStringList &fieldValues, int attr);
    // DISPLAY without names: the value goes to the context's field at that position. False when the
    // context has no such field.
    bool writeByPosition(const Context *context, int fieldNo, const QString &fieldValue, int attr);
    // CLEAR of one name or one screen record; a name that matches nothing does nothing.
    void clear(const QString &fieldName);

private:
    FglForm *m_form;
};
