#pragma once

#include <QString>
#include <QStringList>

namespace NYX::NumberFormat {

// The number formats a user can choose per PC: a number picture ("screenFormat") and the decimal
// separator that replaces the programs' DBMONEY ("setDBMONEY").
inline const QString groupedPicture = QStringLiteral("##,###,###,###,##&.&&&&&&&&&&&&&&&&");
inline const QString plainCommaPicture = QStringLiteral("-");
inline const QString plainPointPicture = QStringLiteral("--");
inline const QString defaultSeparator = QStringLiteral(",");

// The menu texts in menu order: "1.234,56", "1,234.56", "1234,56", "1234.56".
QStringList choiceLabels();

// What each choice stores, in menu order: "<picture>|<separator>".
QStringList choiceValues();

// The choice that the stored pair stands for; -1 when none does. For the plain pictures ("-", "--") the
// separator is not compared.
int choiceOf(const QString &picture, const QString &separator);

} // namespace NYX::NumberFormat
