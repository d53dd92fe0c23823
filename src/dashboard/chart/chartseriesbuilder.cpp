/*
 * Builds the setSeries call for the chart page from the rows of an item model. detectColumns must
 * run first: it sorts the column numbers into roles, and without value columns buildSeriesScript
 * returns an empty string. That method then picks the rows to chart, makes one category per row,
 * one number list per value column and the preset list, and packs them as JSON. The column roles
 * are the only state carried from one call to the next; the model is read afresh for every script.
 */
#include "dashboard/chart/chartseriesbuilder.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace {

constexpr int kStoredTextRole = Qt::UserRole + 2;
const QLatin1String kGraphKind("graph");

} // namespace

ChartSeriesBuilder::ChartSeriesBuilder(const QString &kind)
    : m_kind(kind.isEmpty() ? QString(kGraphKind) : kind)
{
}

// When two columns share an ending, the later one takes the role and the earlier one is not
// charted as a value either. An empty list also counts as detection, so the names must be known at
// the first call.
bool ChartSeriesBuilder::detectColumns(const QStringList &columnNames)
{
    if (m_detected)
        return false;
    m_valueColumns.clear();
    for (int column = 0; column < columnNames.size(); ++column) {
        const QString name = columnNames.at(column).toLower();
        if (name.endsWith(QLatin1String("datum")))
            m_dateColumn = column;
        else if (name.endsWith(QLatin1String("jahr")))
            m_yearColumn = column;
        else if (name.endsWith(QLatin1String("monat")))
            m_monthColumn = column;
        else if (name.endsWith(QLatin1String("presets")))
            m_presetsColumn = column;
        else if (name.endsWith(QLatin1String("label1")))
            m_label1Column = column;
        else if (name.endsWith(QLatin1String("label2")))
            m_label2Column = column;
        else if (name.endsWith(QLatin1String("label")))
            m_labelColumn = column;
        else
            m_valueColumns.append(column);
    }
    m_detected = true;
    return true;
}

QString ChartSeriesBuilder::detectionLine() const
{
    return QString::asprintf(">>> Chart(%s): datum=%d jahr=%d monat=%d values=%d label=%d/%d/%d presets=%d",
                             qPrintable(m_kind), m_dateColumn, m_yearColumn, m_monthColumn,
                             int(m_valueColumns.size()), m_labelColumn, m_label1Column, m_label2Column,
                             m_presetsColumn);
}

QString ChartSeriesBuilder::cellText(const QAbstractItemModel *model, int row, int column)
{
    if (column < 0 || !model)
        return QString();
    const QModelIndex index = model->index(row, column);
    QVariant value = model->data(index, kStoredTextRole);
    // The display text is used only when the model has no stored value at all; a stored empty
    // string is returned as it is.
    if (!value.isValid())
        value = model->data(index, Qt::DisplayRole);
    return value.toString();
}

// The order of the locales decides: "1.234" is read by the C locale as 1.234, while "1.234,5"
// fails there and becomes 1234.5 in the German one.
double ChartSeriesBuilder::parseChartNumber(const QString &text, bool *parsed)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale(QLocale::German, QLocale::Germany).toDouble(trimmed, &ok);
    if (parsed)
        *parsed = ok;
    return ok ? value : 0;
}

// The first format that fits wins, so "03/04/2024" is read month first and gives "2024-03-04".
// "25/12/2024" has no month 25, falls through to the day-first format and gives "2024-12-25".
QString ChartSeriesBuilder::normalizeChartDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QDate date = QDate::fromString(trimmed, Qt::ISODate);
    static const char *const formats[] = {"dd.MM.yyyy", "MM/dd/yyyy", "dd/MM/yyyy", "yyyy/MM/dd",
                                          "dd-MM-yyyy"};
    for (const char *format : formats) {
        // This tests the result of the attempt before, at first the ISO one; the last format is
        // tested by the return below.
        if (date.isValid())
            break;
        date = QDate::fromString(trimmed, QLatin1String(format));
    }
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString ChartSeriesBuilder::buildSeriesScript(const QAbstractItemModel *model) const
{
    if (!model || m_valueColumns.isEmpty())
        return QString();
    const bool dateMode = m_dateColumn >= 0;
    // Blank rows of the array are left out here, and categories and values both run over this
    // list, so they stay the same length. Without a date column a row counts when its year or
    // month is not 0; if those columns are missing too, cellText gives empty text, no row counts
    // and there is no script.
    QList<int> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (dateMode) {
            if (!cellText(model, row, m_dateColumn).trimmed().isEmpty())
                rows.append(row);
        } else if (int(parseChartNumber(cellText(model, row, m_yearColumn))) != 0 ||
                   int(parseChartNumber(cellText(model, row, m_monthColumn))) != 0) {
            rows.append(row);
        }
    }
    if (rows.isEmpty())
        return QString();
    // Series names and presets are read from the first charted row, which need not be row 0.
    const int head = rows.first();

    QJsonArray categories;
    QString axis = dateMode ? QStringLiteral("day") : QStringLiteral("cat");
    for (int row : std::as_const(rows)) {
        if (dateMode) {
            const QString cell = cellText(model, row, m_dateColumn).trimmed();
            const QString date = normalizeChartDate(cell);
            // One unreadable date turns the whole axis into plain categories. That cell keeps its
            // own text, while the readable dates stay normalized.
            if (date.isEmpty())
                axis = QStringLiteral("cat");
            categories.append(date.isEmpty() ? cell : date);
        } else {
            const int month = int(parseChartNumber(cellText(model, row, m_monthColumn)));
            const int year = int(parseChartNumber(cellText(model, row, m_yearColumn)));
            // Month 3 of year 2024 gives "03/24".
            categories.append(QStringLiteral("%1/%2")
                                  .arg(month, 2, 10, QLatin1Char('0'))
                                  .arg(year % 100, 2, 10, QLatin1Char('0')));
        }
    }

    const bool graph = m_kind == kGraphKind;
    QJsonArray series;
    for (qsizetype i = 0; i < m_valueColumns.size(); ++i) {
        const bool bar = graph && i == 0;
        QJsonArray data;
        bool anyValue = false;
        for (int row : std::as_const(rows)) {
            const double value = parseChartNumber(cellText(model, row, m_valueColumns.at(i)));
            anyValue = anyValue || value != 0;
            data.append(value);
        }
        // A bar series with nothing but zeros is dropped, whereas a line of zeros is kept. If it
        // was the sole value column, no series remains and the result is empty.
        if (bar && !anyValue)
            continue;
        QString name;
        // All lines of a "graph" chart share the second label. The two fixed names stand in for a
        // missing column, not for an empty cell.
        if (graph && bar)
            name = m_label1Column >= 0 ? cellText(model, head, m_label1Column).trimmed()
                                       : QStringLiteral("Umsatz");
        else if (graph)
            name = m_label2Column >= 0 ? cellText(model, head, m_label2Column).trimmed()
                                       : QStringLiteral("Rohertrag");
        else
            name = cellText(model, head, m_labelColumn).trimmed();
        series.append(
            QJsonObject{{QStringLiteral("data"), data},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("role"), bar ? QStringLiteral("bar") : QStringLiteral("line")}});
    }
    if (series.isEmpty())
        return QString();

    QJsonArray presets;
    if (m_presetsColumn >= 0) {
        static const QRegularExpression leadingDigits(QStringLiteral("^\\d+"));
        const QStringList parts =
            cellText(model, head, m_presetsColumn).trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The cell "7 Tage, 0, 30" gives the presets "7 Tage" with n 7 and "30" with n 30. Parts
        // without a leading number, with 0 or with a number too large for int are skipped.
        for (const QString &part : parts) {
            const QString label = part.trimmed();
            const QRegularExpressionMatch match = leadingDigits.match(label);
            const int n = match.hasMatch() ? match.captured().toInt() : 0;
            if (n > 0)
                presets.append(QJsonObject{{QStringLiteral("label"), label}, {QStringLiteral("n"), n}});
        }
    }
    const QJsonObject payload{{QStringLiteral("axis"), axis},
                              {QStringLiteral("cats"), categories},
                              {QStringLiteral("presets"), presets},
                              {QStringLiteral("series"), series}};
    // The JSON goes in through a single arg() call, so a "%1" inside a label or name is not
    // replaced.
    return QStringLiteral("setSeries(%1)")
        .arg(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}
