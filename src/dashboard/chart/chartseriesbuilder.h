#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// Turns the rows of a screen array into the series payload of the chart page. Columns take their role
// from the ending of their lower-cased field name ("datum", "jahr", "monat", "presets", "label1",
// "label2", "label"; anything else is a value column). The kind "graph" draws its first value column as
// bars and the others as lines; the kind "line" draws only lines. Free of widgets.
class ChartSeriesBuilder
{
public:
    explicit ChartSeriesBuilder(const QString &kind = QString());

    QString kind() const { return m_kind; }

    // Gives every column its role, once; false (and nothing done) when already detected.
    bool detectColumns(const QStringList &columnNames);
    bool columnsDetected() const { return m_detected; }
    // ">>> Chart(kind): datum=.. jahr=.. monat=.. values=.. label=../../.. presets=.." without line end.
    QString detectionLine() const;
    int valueColumnCount() const { return int(m_valueColumns.size()); }

    // "setSeries({...})" with the compact JSON of the charted rows of the model; empty without value
    // columns, charted rows or series.
    QString buildSeriesScript(const QAbstractItemModel *model) const;

    // The stored text of a cell (role Qt::UserRole + 2), else its display text; empty for column -1.
    static QString cellText(const QAbstractItemModel *model, int row, int column);
    // C locale, else German locale; 0 (and *parsed false) when neither reads it.
    static double parseChartNumber(const QString &text, bool *parsed = nullptr);
    // "yyyy-MM-dd" of an ISO or common European and American date text; empty when it is no date.
    static QString normalizeChartDate(const QString &text);

private:
    QString m_kind;
    bool m_detected = false;
    int m_dateColumn = -1;
    int m_yearColumn = -1;
    int m_monthColumn = -1;
    int m_labelColumn = -1;
    int m_label1Column = -1;
    int m_label2Column = -1;
    int m_presetsColumn = -1;
    QList<int> m_valueColumns;
};
