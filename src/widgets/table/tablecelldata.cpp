/*
 * Converts cell texts to and from one byte string in the drag data; the list survives the round
 * trip only if no text itself contains a line feed.
 */
#include "widgets/table/tablecelldata.h"

#include <QMimeData>

void setCellMimeData(QMimeData *data, const QStringList &texts)
{
    if (data)
        data->setData(QString::fromLatin1(tableCellMimeType), texts.join(QLatin1Char('\n')).toUtf8());
}

QStringList cellDataFromMime(const QMimeData *data)
{
    const QString type = QString::fromLatin1(tableCellMimeType);
    if (!data || !data->hasFormat(type))
        return {};
    return QString::fromUtf8(data->data(type)).split(QLatin1Char('\n'));
}
