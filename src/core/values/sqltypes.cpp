/*
 * Finds the code of a type name by trying prefixes, then exact names, then MONEY. The first match
 * wins, and CHAR is the answer when nothing fits, so a caller cannot tell an unknown name from a
 * real CHAR.
 */
#include "core/values/sqltypes.h"

#include <QLatin1StringView>

#include <array>

namespace NYX {

namespace {

struct TypeName
{
    QLatin1StringView name;
    int code;
};

// Prefix matches, tried in this order: DATETIME must be tested before DATE.
constexpr std::array leadingPrefixes{
    TypeName{QLatin1StringView("DECIMAL"), SqlType::Decimal},
    TypeName{QLatin1StringView("CHAR"), SqlType::Char},
    TypeName{QLatin1StringView("VARCHAR"), SqlType::VarChar},
    TypeName{QLatin1StringView("DATETIME"), SqlType::DateTime},
    TypeName{QLatin1StringView("DATE"), SqlType::Date},
    TypeName{QLatin1StringView("INTERVAL"), SqlType::Interval},
};

// Types without precision: the name must match exactly, surrounding blanks included.
constexpr std::array exactNames{
    TypeName{QLatin1StringView("SERIAL"), SqlType::Serial},
    TypeName{QLatin1StringView("SMALLINT"), SqlType::SmallInt},
    TypeName{QLatin1StringView("INTEGER"), SqlType::Integer},
    TypeName{QLatin1StringView("FLOAT"), SqlType::Float},
    TypeName{QLatin1StringView("SMALLFLOAT"), SqlType::SmallFloat},
};

constexpr QLatin1StringView moneyPrefix("MONEY");

} // namespace

int sqlTypeCode(const QString &typeName)
{
    const QString trimmed = typeName.trimmed();
    // Only the start is compared, so "DECIMAL(10,2)" matches whatever its precision, and
    // "VARCHAR(20)" is not caught by the earlier CHAR entry.
    for (const TypeName &type : leadingPrefixes) {
        if (trimmed.startsWith(type.name))
            return type.code;
    }
    // This compares the untrimmed name: "INTEGER" gives 2, but "INTEGER " matches nothing and ends
    // as CHAR.
    for (const TypeName &type : exactNames) {
        if (typeName == type.name)
            return type.code;
    }
    if (trimmed.startsWith(moneyPrefix))
        return SqlType::Money;
    return SqlType::Char;
}

} // namespace NYX
