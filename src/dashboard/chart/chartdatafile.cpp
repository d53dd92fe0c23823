#include "dashboard/chart/chartdatafile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String(".."));
}

// A comma counts as the decimal point, so "12,5" gives 12.5. Text that is still no number
// afterwards gives 0, and its point stays in the chart.
double chartValue(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}

} // namespace

namespace ChartDataFile {

QStringList readLines(const QString &fileName)
{
    QFile file(QDir(QDir::tempPath()).filePath(fileName));
    // The name is tested before open() runs, so a rejected name never touches the disk.
    if (!isPlainFileName(fileName) || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "Failed to read file: " + fileName;
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A closing newline leaves one empty element after the split: "a\nb\n" gives "a", "b" and "",
    // and the last is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

QString description(const QString &kind, const QStringList &lines)
{
    // value() gives an empty string for a missing element, so a header without "|" simply has no
    // axis title.
    const QStringList header = lines.value(0).split(QLatin1Char('|'));
    QJsonObject chart{{QStringLiteral("kind"), kind}, {QStringLiteral("title"), header.value(0)}};
    if (kind == QLatin1String("line"))
        chart.insert(QStringLiteral("yTitle"), header.value(1));
    QJsonArray categories;
    QJsonArray values;
    QJsonArray slices;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char('|'));
        if (fields.size() < 2)
            continue;
        const double value = chartValue(fields.at(1));
        if (kind == QLatin1String("pie")) {
            slices.append(
                QJsonObject{{QStringLiteral("label"), fields.at(0)}, {QStringLiteral("value"), value}});
        } else {
            categories.append(fields.at(0));
            values.append(value);
        }
    }
    if (kind == QLatin1String("pie")) {
        chart.insert(QStringLiteral("slices"), slices);
    } else {
        chart.insert(QStringLiteral("categories"), categories);
        chart.insert(QStringLiteral("values"), values);
    }
    return QString::fromUtf8(QJsonDocument(chart).toJson(QJsonDocument::Compact));
}

} // namespace ChartDataFile
