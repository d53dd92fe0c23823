#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

// A small line chart of a tile's history values, filled below the line, with a dot on the last value.
class SparklineWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SparklineWidget(QWidget *parent = nullptr);

    void setData(const QList<double> &values);
    QList<double> values() const { return m_values; }

    // The points the line runs through in a widget of this size; empty below two values.
    QList<QPointF> points(const QSizeF &size) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
    double m_min = 0;
    double m_max = 0;
    QColor m_lineColor;
    QColor m_fillColor;
    bool m_fill = true;
};
