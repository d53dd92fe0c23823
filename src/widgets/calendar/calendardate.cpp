#include "widgets/calendar/calendardate.h"

#include "core/values/dbdate.h"
#include "core/values/programenvironment.h"

namespace {

const QLatin1String kFourDigitYear("yyyy");
const QLatin1String kTwoDigitYear("yy");
// QDate reads two-digit years in the 1900s; the 4GL date functions put them in the 2000s.
constexpr int kCenturyYears = 100;

} // namespace

QString pickerDateFormat()
{
    return NYX::dbdateToDateFormat(NYX::programEnvironmentValue(QStringLiteral("DBDATE")));
}

QDate dateFromFieldText(const QString &text)
{
    const QString format = pickerDateFormat();
    if (!format.isEmpty()) {
        QDate date = QDate::fromString(text, format);
        if (date.isValid() && format.contains(kTwoDigitYear) && !format.contains(kFourDigitYear))
            date = date.addYears(kCenturyYears);
        if (date.isValid())
            return date;
    }
    return NYX::parseDateByDbdate(text);
}
