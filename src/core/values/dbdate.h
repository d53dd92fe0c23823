#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace NYX {

// 4GL dates in the layout of the environment value DBDATE (programEnvironmentValue("DBDATE"), read at
// every call). A DBDATE value names the order of day, month and year ("D", "M", "Y" plus the number of
// year digits) and ends in the separator: "DMY4." is 31.12.2024, "Y4MD-" is 2024-12-31, "DMY40" is
// 31122024. Date pictures use the letters of QDate::toString ("dd", "MM", "MMM", "yy", "yyyy", ...).

// The separator of a DBDATE value: its last character when that is "/", ".", "-" or "0" (no
// separator), else "/".
QChar dbdateSeparator(const QString &dbdate);

// The date picture of a DBDATE value: "DMY4." gives "dd.MM.yyyy", "DMY40" gives "ddMMyyyy"; an empty
// value gives an empty picture.
QString dbdateToDateFormat(const QString &dbdate);

// Whether a text has the shape of a date: three groups of digits split by ".", "/" or "-" with a year
// of two or four digits where DBDATE has its year, or 6 or 8 digits without separator.
bool looksLikeDbdate(const QString &text);

// The date a typed or received text denotes in the DBDATE layout, with or without separators and with
// two- or four-digit years (two-digit years lie in 2000-2099). A range or list ("a:b", "a|b"), or a text
// that is no date, gives a null date.
QDate parseDateByDbdate(const QString &text);

// The text rewritten in the DBDATE layout, keeping a two-digit year when one was typed; an empty text
// when it is no valid date.
QString formatDateByDbdate(const QString &text);

// The date of the text (read by DBDATE) shown with a 4GL date picture such as "dd mmm yyyy" ("mm" is the
// month, "mmm" its short name); an empty picture uses the DBDATE layout. An empty text for no date.
QString formatDateUsing(const QString &picture, const QString &text);

// A 4GL date picture turned into a QDate picture ("mmmm", "mmm", "mm" become "MMMM", "MMM", "MM").
QString dateUsingToDateFormat(const QString &picture);

} // namespace NYX
