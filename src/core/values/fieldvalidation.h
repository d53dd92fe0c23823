#pragma once

#include <QString>

namespace NYX {

// Whether a field value is acceptable for the field's SQL type code (sqltypes.h) and FORMAT before the
// form takes it. An empty value is always valid. SMALLINT, INTEGER and SERIAL accept the query operators
// "<", ">", "=" in front and ranges "a:b" or lists "a|b"; FLOAT, SMALLFLOAT, DECIMAL and MONEY accept the
// thousands separator of DBMONEY; a DATE must be a valid date in the DBDATE layout, and with a format it
// must survive formatting with it. Every other type accepts any text.
bool isValidFieldValue(int typeCode, const QString &value, const QString &format);

} // namespace NYX
