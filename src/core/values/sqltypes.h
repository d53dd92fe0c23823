#pragma once

#include <QString>

namespace NYX {

// SQL type codes in the Informix numbering, as the form fields keep them.
namespace SqlType {
inline constexpr int Char = 0;
inline constexpr int SmallInt = 1;
inline constexpr int Integer = 2;
inline constexpr int Float = 3;
inline constexpr int SmallFloat = 4;
inline constexpr int Decimal = 5;
inline constexpr int Serial = 6;
inline constexpr int Date = 7;
inline constexpr int Money = 8;
inline constexpr int DateTime = 10;
inline constexpr int VarChar = 13;
inline constexpr int Interval = 14;
} // namespace SqlType

// The type code of an SQL type name as the server sends it, precision included ("DECIMAL(10,2)" -> 5,
// "DATETIME YEAR TO SECOND" -> 10). Names are compared case-sensitively; an unknown name gives CHAR (0).
int sqlTypeCode(const QString &typeName);

} // namespace NYX
