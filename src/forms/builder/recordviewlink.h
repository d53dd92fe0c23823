#pragma once

#include <QString>

// One link of a screen record (a RecordView element of the form layout): the column name and the id of
// the field it refers to.
struct RecordViewLink
{
    QString colName;
    int fieldIdRef = 0;

    bool operator==(const RecordViewLink &other) const
    {
        return colName == other.colName && fieldIdRef == other.fieldIdRef;
    }
};
