#pragma once

#include <QString>

namespace NYX {

// Display and entry text of 4GL field values by their SQL type code (see sqltypes.h). DBMONEY and
// A4GL_NUMERIC come from the program environment at every call.

// The display text of a field value. format is the field's FORMAT attribute (a USING picture or a date
// picture), picture its PICTURE attribute. An empty value comes back unchanged.
QString formatFieldValue(const QString &format, const QString &value, int typeCode, const QString &picture);

// What to send to the program for the text typed into a field: numbers lose the thousands separators a
// format added and take the decimal separator the program expects (A4GL_NUMERIC). Texts of other types
// come back unchanged.
QString normalizeNumberText(const QString &format, const QString &value, int typeCode);

} // namespace NYX
