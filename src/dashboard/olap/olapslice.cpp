/*
 * Turns one OLAP slice into a JavaScript call for the pivot page. The axis texts and the dimension
 * table give the axes with their drill flags, and the column names of the result table give the
 * positions of members and values. Both then go with the model into buildOlapScript, which packs
 * rows and axes into one JSON object. Nothing is kept between calls, and an empty script is the
 * sign that there is nothing to show.
 */
#include "dashboard/olap/olapslice.h"

#include "dashboard/chart/chartseriesbuilder.h"

#include <QAbstractItemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Cuts at the first dot only: "a.b.c" gives dimension "a" and level "b.c". Without a dot the whole
// text is the dimension and the level is empty.
QPair<QString, QString> splitAxis(const QString &axis)
{
    const qsizetype dot = axis.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {axis.trimmed(), QString()};
    return {axis.left(dot).trimmed(), axis.mid(dot + 1).trimmed()};
}

} // namespace

OlapAxes OlapAxes::read(const QString &rowAxis, const QString &colAxis, const QString &grandTotal,
                        const QList<MetaRow> &meta, bool hasMeta)
{
    OlapAxes axes;
    std::tie(axes.rowDim, axes.rowLevel) = splitAxis(rowAxis);
    std::tie(axes.colDim, axes.colLevel) = splitAxis(colAxis);
    axes.grandTotal = grandTotal.trimmed();
    axes.drillRow = true;
    axes.drillCol = !axes.colDim.isEmpty();
    // Without a dimension table the level positions are unknown, so the row axis stays drillable,
    // the column axis is drillable if it has a dimension, and neither can go up.
    if (!hasMeta)
        return axes;
    QString first;
    QString second;
    for (const MetaRow &row : meta) {
        if (row.kind.trimmed() != QLatin1String("D"))
            continue;
        const QString name = row.name.trimmed();
        QStringList levels;
        for (const QString &level : row.levels.trimmed().split(QLatin1Char('>'), Qt::SkipEmptyParts))
            levels.append(level.trimmed());
        // The first two dimension names are remembered whether or not an axis uses them; they fill
        // in below for an axis the form left blank.
        if (first.isEmpty())
            first = name;
        else if (second.isEmpty())
            second = name;
        if (name == axes.rowDim) {
            const qsizetype i = levels.indexOf(axes.rowLevel);
            if (i >= 0) {
                // With levels "a > b > c", level b is at index 1 and can go both ways, a only down
                // and c only up. A level that is not in the list keeps the flags set before the
                // loop.
                axes.drillRow = i != levels.size() - 1;
                axes.upRow = i > 0;
            }
        } else if (name == axes.colDim) {
            const qsizetype i = levels.indexOf(axes.colLevel);
            if (i >= 0) {
                axes.drillCol = i != levels.size() - 1;
                axes.upCol = i > 0;
            }
        }
    }
    if (axes.rowDim.isEmpty())
        axes.rowDim = first;
    if (axes.colDim.isEmpty())
        axes.colDim = second;
    if (axes.colDim.isEmpty())
        axes.drillCol = false;
    return axes;
}

// Matches name endings without regard to case, so a prefix does not matter. When two columns share
// an ending the later one wins, and a column not found stays at -1.
OlapColumns OlapColumns::detect(const QStringList &columnNames)
{
    OlapColumns columns;
    for (int column = 0; column < columnNames.size(); ++column) {
        const QString name = columnNames.at(column).toLower();
        if (name.endsWith(QLatin1String("dim1")))
            columns.dim1 = column;
        else if (name.endsWith(QLatin1String("dim2")))
            columns.dim2 = column;
        else if (name.endsWith(QLatin1String("wert1")))
            columns.wert1 = column;
    }
    return columns;
}

QString buildOlapScript(const QAbstractItemModel *model, const OlapColumns &columns, const OlapAxes &axes)
{
    if (!model || columns.dim1 < 0 || columns.wert1 < 0)
        return QString();
    QJsonArray rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString r = ChartSeriesBuilder::cellText(model, row, columns.dim1).trimmed();
        const QString c = ChartSeriesBuilder::cellText(model, row, columns.dim2).trimmed();
        const QString v = ChartSeriesBuilder::cellText(model, row, columns.wert1).trimmed();
        // Rows blank in all three cells are dropped, while a row with just one of them filled is
        // sent.
        if (r.isEmpty() && c.isEmpty() && v.isEmpty())
            continue;
        rows.append(QJsonObject{{QStringLiteral("c"), c},
                                {QStringLiteral("r"), r},
                                {QStringLiteral("v"), ChartSeriesBuilder::parseChartNumber(v)}});
    }
    if (rows.isEmpty())
        return QString();
    QJsonObject payload{{QStringLiteral("rows"), rows},
                        {QStringLiteral("rowDim"), axes.rowDim},
                        {QStringLiteral("rowLevel"), axes.rowLevel},
                        {QStringLiteral("colDim"), axes.colDim},
                        {QStringLiteral("colLevel"), axes.colLevel},
                        {QStringLiteral("drillRow"), axes.drillRow},
                        {QStringLiteral("drillCol"), axes.drillCol},
                        {QStringLiteral("upRow"), axes.upRow},
                        {QStringLiteral("upCol"), axes.upCol},
                        {QStringLiteral("view"), QStringLiteral("cross")}};
    // The key is left out when there is no total text, so the page gets no number for a total that
    // was not given.
    if (!axes.grandTotal.isEmpty())
        payload.insert(QStringLiteral("grand"), ChartSeriesBuilder::parseChartNumber(axes.grandTotal));
    // JSON can stand as a JavaScript argument without quotes. A "%1" inside a member name
    // survives, because arg() does not scan the text it inserts.
    return QStringLiteral("setOlap(%1)")
        .arg(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}
