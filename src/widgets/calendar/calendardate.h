#pragma once

#include <QDate>
#include <QString>

// Dates as the date picker reads them from a field and writes them into it, in the layout of the
// program's DBDATE value.

// The date picture of the program's DBDATE ("DMY4." gives "dd.MM.yyyy"); empty when the server sent no
// DBDATE.
QString pickerDateFormat();

// The date a field's text names: read with the picture first, then by the DBDATE rules of the 4GL date
// functions. Two-digit years lie in 2000..2099 either way. A null date for a text that is no date,
// among them ranges and lists of a CONSTRUCT ("a:b", "a|b").
QDate dateFromFieldText(const QString &text);
