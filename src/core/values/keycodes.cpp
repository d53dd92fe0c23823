/*
 * Translates between decimal key codes and key names with range checks and two lookup tables,
 * keeping no state. Whatever cannot be translated is returned as it came, so a caller sees no
 * error. The two directions are not exact inverses: "enter" gives 2016, but 2016 gives "accept",
 * and a character name such as "A" is not turned back into 65.
 */
#include "core/values/keycodes.h"

#include <QLatin1StringView>

#include <array>

namespace NYX {

namespace {

struct NamedKey
{
    QLatin1StringView name;
    int code;
};

// Names given to codes between the characters and the function keys.
constexpr std::array namedCodes{
    NamedKey{QLatin1StringView("up"), KeyCode::Up},
    NamedKey{QLatin1StringView("down"), KeyCode::Down},
    NamedKey{QLatin1StringView("left"), KeyCode::Left},
    NamedKey{QLatin1StringView("right"), KeyCode::Right},
    NamedKey{QLatin1StringView("prevpage"), KeyCode::PrevPage},
    NamedKey{QLatin1StringView("help"), KeyCode::Help},
    NamedKey{QLatin1StringView("accept"), KeyCode::Accept},
};

// Names the server may use for a key. "enter" is the accept key; "accept" itself is left alone because
// actions of that name keep it.
constexpr std::array namedKeys{
    NamedKey{QLatin1StringView("up"), KeyCode::Up},
    NamedKey{QLatin1StringView("down"), KeyCode::Down},
    NamedKey{QLatin1StringView("left"), KeyCode::Left},
    NamedKey{QLatin1StringView("right"), KeyCode::Right},
    NamedKey{QLatin1StringView("help"), KeyCode::Help},
    NamedKey{QLatin1StringView("prevpage"), KeyCode::PrevPage},
    NamedKey{QLatin1StringView("enter"), KeyCode::Accept},
    NamedKey{QLatin1StringView("esc"), KeyCode::Escape},
    NamedKey{QLatin1StringView("escape"), KeyCode::Escape},
    NamedKey{QLatin1StringView("return"), KeyCode::Return},
};

constexpr QLatin1Char functionKeyPrefix('f');

// A plain toInt would also take a sign or leading blanks, so "f+5" would pass for function key 5
// without this check.
bool isDecimalDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString keyCodeToName(const QString &code)
{
    bool ok = false;
    const int value = code.toInt(&ok);
    if (!ok)
        return code;

    // Function keys lie above the named range: 3000 - 2999 gives "f1", 3004 gives "f5".
    if (value > KeyCode::LastNamed)
        return functionKeyPrefix + QString::number(value - KeyCode::FunctionKeyBase);

    // The whole range ends here, even for a code missing from the table. Otherwise 233 would go on
    // to the character test and come back as a letter.
    if (value >= KeyCode::FirstNamed) {
        for (const NamedKey &key : namedCodes) {
            if (key.code == value)
                return key.name;
        }
        return code;
    }

    // Negative numbers are kept away from the QChar conversion. Control codes such as 13 and 27
    // are not printable, so they pass on to the two named cases below.
    if (value >= 0) {
        const QChar character(value);
        if (character.isPrint())
            return QString(character);
    }
    if (value == KeyCode::Escape)
        return QStringLiteral("escape");
    if (value == KeyCode::Return)
        return QStringLiteral("return");
    return code;
}

QString keyNameToCode(const QString &name)
{
    const QString lower = name.toLower();

    // Every name starting with "f" is settled in this branch, so an entry of namedKeys with that
    // first letter would not be reached. A word such as "find", or digits too large for an int,
    // returns the name in its original case.
    if (lower.startsWith(functionKeyPrefix)) {
        const QStringView number = QStringView(lower).mid(1);
        bool ok = false;
        const int n = isDecimalDigits(number) ? number.toInt(&ok) : 0;
        return ok ? QString::number(n + KeyCode::FunctionKeyBase) : name;
    }

    // The table is compared with the lowercased name, so its entries must be lowercase to match.
    for (const NamedKey &key : namedKeys) {
        if (lower == key.name)
            return QString::number(key.code);
    }
    return name;
}

} // namespace NYX
