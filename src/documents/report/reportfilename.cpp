/*
 * Cuts a path behind its last separator of either kind: "a/b\c.odt" gives "c.odt".
 */
#include "documents/report/reportfilename.h"

QString ReportFileName::of(const QString &path)
{
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}
