/*
 * Reads typed dates and writes them in another layout, with the DBDATE value as the guide. On the
 * way in, TextShape scans the text, looksLikeDate filters it, and parseDate matches its three
 * parts to the letters of DBDATE to give a ParsedDate. On the way out, appendDatePicture or
 * appendUsingPicture builds a picture in QDate letters and formatDate fills it in. Functions that
 * need the environment value fetch it once per call and hand it on, so reading and writing within
 * a call follow the same layout. Nothing is kept between calls.
 */
#include "core/values/dbdate.h"

#include "core/values/programenvironment.h"

#include <QLatin1StringView>
#include <QVarLengthArray>

#include <array>

namespace NYX {

namespace {

constexpr QChar noSeparator = u'0';
constexpr QChar defaultSeparator = u'/';
constexpr std::array<QChar, 4> dbdateSeparators{u'/', u'.', u'-', noSeparator};

constexpr QChar dayLetter = u'D';
constexpr QChar monthLetter = u'M';
constexpr QChar yearLetter = u'Y';
constexpr int dateParts = 3;

// Used when the "Y" of a DBDATE value has no digit behind it, as in "YMD/".
constexpr int defaultYearDigits = 4;
constexpr int shortYearDigits = 2;
constexpr int fullYearDigits = 4;
constexpr int maxDayOrMonthDigits = 2;
// Also keeps digitsValue far from overflowing an int.
constexpr int maxTypedPartLength = 4;
// A date typed without separators: six digits with a two-digit year, eight with a four-digit one.
constexpr int compactShortLength = 6;
constexpr int compactLongLength = 8;
// Two-digit years typed with separators are read in this century.
constexpr int shortYearCentury = 20;
// Splits a year both ways: 2024 / 100 is the century 20, 2024 % 100 the short year 24.
constexpr int yearsPerCentury = 100;
constexpr int largestFourDigitYear = 9999;
constexpr int decimalBase = 10;

// Dates and their pictures are short; these buffers keep them off the heap until the result is built.
using TextBuffer = QVarLengthArray<char16_t, 32>;

QString toString(const TextBuffer &buffer)
{
    return QString(reinterpret_cast<const QChar *>(buffer.constData()), buffer.size());
}

// Looks at the last character alone: "DMY4." gives ".", while "DMY4" ends in a digit that is no
// separator and falls back to "/".
QChar separatorOf(QStringView dbdate)
{
    if (!dbdate.isEmpty()) {
        const QChar last = dbdate.back();
        for (const QChar separator : dbdateSeparators) {
            if (last == separator)
                return last;
        }
    }
    return defaultSeparator;
}

QString currentDbdate()
{
    return programEnvironmentValue(QStringLiteral("DBDATE"));
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts, for which digitValue gives
    // wrong numbers.
    return c >= u'0' && c <= u'9';
}

int digitValue(QChar c)
{
    return c.unicode() - u'0';
}

bool isAsciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// The value of a text of decimal digits (checked by the caller).
int digitsValue(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits)
        value = value * decimalBase + digitValue(c);
    return value;
}

int powerOfTen(qsizetype exponent)
{
    int value = 1;
    while (exponent-- > 0)
        value *= decimalBase;
    return value;
}

// What a typed text holds, found in one pass.
struct TextShape
{
    bool hasDot = false;
    bool hasSlash = false;
    bool hasDash = false;
    bool isQuery = false; // a range "a:b" or a list "a|b"
    qsizetype digits = 0;

    static TextShape of(QStringView text)
    {
        TextShape shape;
        for (const QChar c : text) {
            switch (c.unicode()) {
            case u'.':
                shape.hasDot = true;
                break;
            case u'/':
                shape.hasSlash = true;
                break;
            case u'-':
                shape.hasDash = true;
                break;
            case u':':
            case u'|':
                shape.isQuery = true;
                break;
            default:
                // Counts digits wherever they stand, so the count does not show that the text
                // consists of digits alone.
                shape.digits += isAsciiDigit(c) ? 1 : 0;
                break;
            }
        }
        return shape;
    }

    // The first of ".", "/", "-" that the text holds, or a null character. A text that looks like a
    // date holds only one of them, so the order matters only for texts that are no date.
    QChar separator() const
    {
        return hasDot ? QChar(u'.') : hasSlash ? QChar(u'/') : hasDash ? QChar(u'-') : QChar();
    }
};

// Splits the text at the separator, keeping empty parts. Stores the first three parts and returns how
// many parts there are.
qsizetype splitParts(QStringView text, QChar separator, std::array<QStringView, dateParts> &parts)
{
    qsizetype count = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(separator, start);
        const QStringView part = text.sliced(start, (end < 0 ? text.size() : end) - start);
        if (count < dateParts)
            parts[count] = part;
        ++count;
        if (end < 0)
            return count;
        start = end + 1;
    }
}

bool looksLikeDate(QStringView text, const TextShape &shape, qsizetype yearIndex)
{
    const QChar separator = shape.separator();
    if (separator.isNull())
        return shape.digits == compactShortLength || shape.digits == compactLongLength;

    std::array<QStringView, dateParts> parts;
    if (splitParts(text, separator, parts) != dateParts)
        return false;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > maxTypedPartLength || !isAsciiDigits(part))
            return false;
    }
    // The position of "Y" in DBDATE serves as the index of the year part. That works because just
    // the year letter is followed by a digit: "DMY4." gives 2, "Y4MD-" gives 0. A DBDATE without
    // "Y" gives -1.
    if (yearIndex < 0 || yearIndex >= dateParts)
        return false;
    const qsizetype yearLength = parts[yearIndex].size();
    // Days and months of three or four digits still pass here; parseDate turns them away.
    return yearLength == shortYearDigits || yearLength == fullYearDigits;
}

// One part of a date with the digits put in front of it, e.g. the century of a six-digit date.
struct DatePart
{
    QStringView digits;
    int prefix = 0;
    qsizetype prefixLength = 0;

    qsizetype length() const { return digits.size() + prefixLength; }
    int value() const { return prefix * powerOfTen(digits.size()) + digitsValue(digits); }
    // Puts a number to the left of what is there already. For the digits "24", putInFront(20, 2)
    // makes prefix 20 and prefixLength 2, so length() is 4 and value() is 20 * 100 + 24 = 2024.
    void putInFront(int number, qsizetype numberLength)
    {
        prefix += number * powerOfTen(prefixLength);
        prefixLength += numberLength;
    }
};

struct ParsedDate
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool valid = false;

    // An invalid result becomes a null QDate, so callers can test it with isValid().
    QDate toDate() const { return valid ? QDate(year, month, day) : QDate(); }
};

ParsedDate parseDate(QStringView text, QStringView dbdate)
{
    const TextShape shape = TextShape::of(text);
    if (shape.isQuery)
        return {};
    const qsizetype yearIndex = dbdate.indexOf(yearLetter);
    if (!looksLikeDate(text, shape, yearIndex))
        return {};

    std::array<DatePart, dateParts> parts;
    const QChar separator = shape.separator();
    if (separator.isNull()) {
        // "31a12b24" has six digits and passes looksLikeDate; it is stopped here, before the text
        // is cut at fixed positions.
        if (!isAsciiDigits(text))
            return {};
        // Without separators the year is placed where DBDATE has it, unless DBDATE ends in its "Y".
        const bool yearPlaced = yearIndex >= 0 && yearIndex < dateParts && yearIndex < dbdate.size() - 1;
        // "311224" is cut into "31", "12" and "24". If the year is placed, it gets the current
        // century here; if not, the loop over the parts below completes it.
        if (text.size() == compactShortLength) {
            for (int i = 0; i < dateParts; ++i)
                parts[i].digits = text.sliced(i * shortYearDigits, shortYearDigits);
            if (yearPlaced) {
                const int century = QDate::currentDate().year() / yearsPerCentury;
                parts[yearIndex].putInFront(century, QString::number(century).size());
            }
        } else if (text.size() == compactLongLength && yearPlaced) {
            // The year takes four digits and the others two: "31122024" under "DMY4." is cut
            // 2-2-4, "20241231" under "Y4MD-" is cut 4-2-2.
            qsizetype start = 0;
            for (int i = 0; i < dateParts; ++i) {
                const qsizetype length = i == yearIndex ? fullYearDigits : maxDayOrMonthDigits;
                parts[i].digits = text.sliced(start, length);
                start += length;
            }
        } else {
            return {};
        }
    } else {
        std::array<QStringView, dateParts> views;
        if (splitParts(text, separator, views) != dateParts)
            return {};
        for (int i = 0; i < dateParts; ++i)
            parts[i].digits = views[i];
    }

    std::array<QChar, dateParts> order;
    qsizetype letters = 0;
    // The n-th letter of DBDATE names the n-th part of the text; year digits and the separator are
    // skipped.
    for (const QChar c : dbdate) {
        if (c != dayLetter && c != monthLetter && c != yearLetter)
            continue;
        if (letters < dateParts)
            order[letters] = c;
        ++letters;
    }
    // Counting is enough: if a letter is repeated, another is missing, its field stays 0, and
    // QDate::isValid refuses the date at the end.
    if (letters != dateParts)
        return {};

    int yearDigits = defaultYearDigits;
    if (yearIndex >= 0 && yearIndex + 1 < dbdate.size() && isAsciiDigit(dbdate.at(yearIndex + 1)))
        yearDigits = digitValue(dbdate.at(yearIndex + 1));
    // A two-digit year always lies in this century, also where DBDATE shows two-digit years.
    const int completeYearLength = std::max(yearDigits, fullYearDigits);

    ParsedDate date;
    for (int i = 0; i < dateParts; ++i) {
        DatePart &part = parts[i];
        if (order[i] == yearLetter) {
            // Under "Y2" or "Y4" a typed "24" is shorter than 4 and becomes 2024; a four-digit
            // year, or one that was given its century above, is left alone.
            if (part.length() < completeYearLength)
                part.putInFront(shortYearCentury, shortYearDigits);
            date.year = part.value();
            continue;
        }
        // looksLikeDate lets every part have up to four digits, so "012.1.2024" is rejected here.
        if (part.length() > maxDayOrMonthDigits)
            return {};
        (order[i] == dayLetter ? date.day : date.month) = part.value();
    }
    // Catches dates that have the right shape but are not in the calendar, such as 31.02.2024.
    date.valid = QDate::isValid(date.year, date.month, date.day);
    return date;
}

// Turns each DBDATE letter into its run of picture letters with the separator between the runs.
// "DMY4." loses its final "." and becomes "dd.", "MM." and "yyyy"; "DMY40" gives "ddMMyyyy", as
// the separator "0" is not written. Other characters add nothing.
void appendDatePicture(QStringView dbdate, TextBuffer &picture)
{
    const QChar separator = separatorOf(dbdate);
    QStringView layout = dbdate;
    if (layout.endsWith(separator))
        layout.chop(1);

    int lastYearDigits = defaultYearDigits;
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const QChar c = layout.at(i);
        if (c == dayLetter) {
            picture.append(u'd');
            picture.append(u'd');
        } else if (c == monthLetter) {
            picture.append(u'M');
            picture.append(u'M');
        } else if (c == yearLetter) {
            if (i + 1 >= layout.size())
                continue;
            // Stepping i onto the digit consumes it, and lets the check for the last position
            // below see that "Y4" ends the layout, so no separator follows.
            if (isAsciiDigit(layout.at(i + 1)))
                lastYearDigits = digitValue(layout.at(++i));
            for (int n = 0; n < lastYearDigits; ++n)
                picture.append(u'y');
        } else {
            continue;
        }
        if (i < layout.size() - 1 && separator != noSeparator)
            picture.append(separator.unicode());
    }
}

// The picture with every "yyyy" replaced by "yy", read from left to right as QString::replace does.
TextBuffer withShortYear(const TextBuffer &picture)
{
    TextBuffer result;
    for (qsizetype i = 0; i < picture.size();) {
        // The size is tested first, so the three characters ahead are read only when they exist.
        // "dd.MM.yyyy" becomes "dd.MM.yy"; a picture made from "Y2" passes unchanged.
        if (i + fullYearDigits <= picture.size() && picture[i] == u'y' && picture[i + 1] == u'y' &&
            picture[i + 2] == u'y' && picture[i + 3] == u'y') {
            result.append(u'y');
            result.append(u'y');
            i += fullYearDigits;
        } else {
            result.append(picture[i++]);
        }
    }
    return result;
}

// The names QDate::toString gives (English, as in 4GL).
constexpr std::array<QLatin1StringView, 12> monthNames{
    QLatin1StringView("January"), QLatin1StringView("February"), QLatin1StringView("March"),
    QLatin1StringView("April"),   QLatin1StringView("May"),      QLatin1StringView("June"),
    QLatin1StringView("July"),    QLatin1StringView("August"),   QLatin1StringView("September"),
    QLatin1StringView("October"), QLatin1StringView("November"), QLatin1StringView("December"),
};
// Starts with Monday because QDate::dayOfWeek counts from 1 for Monday to 7 for Sunday; formatDate
// subtracts 1 for the index.
constexpr std::array<QLatin1StringView, 7> dayNames{
    QLatin1StringView("Monday"),   QLatin1StringView("Tuesday"), QLatin1StringView("Wednesday"),
    QLatin1StringView("Thursday"), QLatin1StringView("Friday"),  QLatin1StringView("Saturday"),
    QLatin1StringView("Sunday"),
};
constexpr int shortNameLength = 3;
constexpr int shortNameRepeat = 3;
constexpr int fullNameRepeat = 4;

void appendName(TextBuffer &out, QLatin1StringView name, qsizetype repeat)
{
    // Three picture letters take the first three characters, "December" to "Dec"; formatDate
    // otherwise passes 4, which takes the whole name.
    const qsizetype length = repeat == shortNameRepeat ? shortNameLength : name.size();
    for (qsizetype i = 0; i < length; ++i)
        out.append(char16_t(name.at(i).unicode()));
}

// A 4GL date picture in QDate letters: "mmmm", then "mmm", then "mm" become upper case. Of a run of
// "m" only a single one left over after groups of four stays as it is.
void appendUsingPicture(QStringView picture, TextBuffer &out)
{
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture.at(i);
        if (c != u'm') {
            out.append(c.unicode());
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < picture.size() && picture.at(i + run) == u'm')
            ++run;
        // A run of 1 stays "m", runs of 2 to 4 become all upper case, and a run of 5 becomes
        // "MMMMm".
        const bool lastStays = run % fullNameRepeat == 1;
        for (qsizetype n = 0; n < run; ++n)
            out.append(lastStays && n == run - 1 ? u'm' : u'M');
        i += run;
    }
}

void appendNumber(TextBuffer &out, int value, int width)
{
    std::array<char16_t, fullYearDigits> digits{};
    int count = 0;
    // Collects the digits from the right, at most four to stay within the array, and writes them
    // back in reverse. The loop runs at least once, so 0 yields a digit: the year 2000 shown with
    // width 2 is "00". The width only pads: 5 with width 2 gives "05", 12 with width 1 stays "12".
    do {
        digits[count++] = char16_t(u'0' + value % decimalBase);
        value /= decimalBase;
    } while (value > 0 && count < fullYearDigits);
    for (int i = count; i < width; ++i)
        out.append(u'0');
    while (count > 0)
        out.append(digits[--count]);
}

// Length of the run of equal characters that starts at from, itself included, so at least 1; from
// must lie inside the picture.
qsizetype repeatCount(QStringView picture, qsizetype from)
{
    qsizetype end = from + 1;
    while (end < picture.size() && picture.at(end) == picture.at(from))
        ++end;
    return end - from;
}

// QDate::toString(picture) with a short cut for the usual pictures: day, month and year numbers, month
// and day names, and characters that are no letters. Every other picture goes through QDate::toString.
QString formatDate(const ParsedDate &date, QStringView picture)
{
    // appendNumber holds four digits, so years outside 1 to 9999 are left to QDate. Callers pass
    // valid dates only, which the name lookups below rely on for their indexes.
    if (date.year < 1 || date.year > largestFourDigitYear)
        return date.toDate().toString(picture.toString());

    TextBuffer out;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture.at(i);
        // A quote starts literal text in a QDate picture, so it is not copied like other
        // punctuation but goes on to the fallback below.
        if (!c.isLetter() && c != u'\'') {
            out.append(c.unicode());
            ++i;
            continue;
        }
        const qsizetype repeat = repeatCount(picture, i);
        // One or two letters give a number, three or four a name. Any other letter or run, such as
        // "yyy", drops what was collected in out and has QDate format the whole picture, so the
        // two ways are never mixed in one result.
        if ((c == u'd' || c == u'M') && repeat <= maxDayOrMonthDigits)
            appendNumber(out, c == u'd' ? date.day : date.month, int(repeat));
        else if (c == u'M' && repeat <= fullNameRepeat)
            appendName(out, monthNames[date.month - 1], repeat);
        else if (c == u'd' && repeat <= fullNameRepeat)
            appendName(out, dayNames[date.toDate().dayOfWeek() - 1], repeat);
        else if (c == u'y' && repeat == fullYearDigits)
            appendNumber(out, date.year, fullYearDigits);
        else if (c == u'y' && repeat == shortYearDigits)
            appendNumber(out, date.year % yearsPerCentury, shortYearDigits);
        else
            return date.toDate().toString(picture.toString());
        i += repeat;
    }
    return toString(out);
}

QStringView bufferView(const TextBuffer &buffer)
{
    // The view borrows the buffer's memory and must not outlive it.
    return QStringView(buffer.constData(), buffer.size());
}

} // namespace

QChar dbdateSeparator(const QString &dbdate)
{
    return separatorOf(dbdate);
}

QString dbdateToDateFormat(const QString &dbdate)
{
    TextBuffer picture;
    appendDatePicture(dbdate, picture);
    return toString(picture);
}

bool looksLikeDbdate(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    // Tests the shape alone, not the calendar: under "DMY4." the text "99.99.2024" passes, though
    // parseDateByDbdate gives a null date for it.
    return looksLikeDate(trimmed, TextShape::of(trimmed), currentDbdate().indexOf(yearLetter));
}

QDate parseDateByDbdate(const QString &text)
{
    return parseDate(QStringView(text).trimmed(), currentDbdate()).toDate();
}

QString formatDateByDbdate(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    const QString dbdate = currentDbdate();
    const ParsedDate date = parseDate(trimmed, dbdate);
    if (!date.valid)
        return {};

    // Keep the width of the year as it was typed.
    qsizetype yearWidth = trimmed.size() == compactShortLength ? shortYearDigits : fullYearDigits;
    const QChar separator = TextShape::of(trimmed).separator();
    const qsizetype yearIndex = dbdate.indexOf(yearLetter);
    // The length of the text settles the year width only for dates without separators. "01.02.24"
    // has eight characters but a two-digit year, so the year part itself is measured here.
    if (!separator.isNull()) {
        std::array<QStringView, dateParts> parts;
        const qsizetype count = splitParts(trimmed, separator, parts);
        if (yearIndex >= 0 && yearIndex < std::min<qsizetype>(count, dateParts))
            yearWidth = parts[yearIndex].size();
    }

    TextBuffer picture;
    appendDatePicture(dbdate, picture);
    // Only shortens: a four-digit year keeps the picture as DBDATE gives it, so "Y2" still shows
    // two digits. The temporary picture lives until formatDate has returned its own string.
    if (yearWidth == shortYearDigits)
        return formatDate(date, bufferView(withShortYear(picture)));
    return formatDate(date, bufferView(picture));
}

QString dateUsingToDateFormat(const QString &picture)
{
    TextBuffer converted;
    // The same conversion as in formatDateUsing; isValidDate in fieldvalidation.cpp depends on
    // this when it reads a formatted date back with the converted picture.
    appendUsingPicture(picture, converted);
    return toString(converted);
}

QString formatDateUsing(const QString &picture, const QString &text)
{
    const QString dbdate = currentDbdate();
    const ParsedDate date = parseDate(QStringView(text).trimmed(), dbdate);
    if (!date.valid)
        return {};
    TextBuffer datePicture;
    // The picture shapes the output only; the text has been read by DBDATE above. With "DMY4.",
    // "31.12.2024" and the picture "dd mmm yyyy", the converted picture is "dd MMM yyyy" and the
    // result "31 Dec 2024".
    if (picture.isEmpty())
        appendDatePicture(dbdate, datePicture);
    else
        appendUsingPicture(picture, datePicture);
    return formatDate(date, bufferView(datePicture));
}

} // namespace NYX
