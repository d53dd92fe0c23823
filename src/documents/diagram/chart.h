#pragma once

#include "documents/diagram/graphview.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

// The window that draws a report diagram off screen: it collects the data of the report's rows, hands it
// to its graph view as two bar series or as pie slices, and saves the rendered picture into the package
// folder of the report. Never shown to the user; lives on the GUI thread.
class Chart : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize windowSize{1000, 800};
    static constexpr QSize imageSize{980, 760};

    explicit Chart(GraphView::Scene scene = GraphView::Scene::Drawn);

    void addRow(const QString &row) { rows.append(row); }
    void addCategory(const QString &category) { categories.append(category); }
    void addSeriesName(const QString &name) { seriesNames.append(name); }

    void buildBarChart();
    void buildPieChart();

    // Renders the graph and saves documentFolder/Pictures/pictureName as JPEG; false (with a debug line)
    // when the image is null or cannot be written. Writes nothing when documentFolder is gone.
    bool saveImage(const QString &documentFolder, const QString &pictureName = QStringLiteral("diagram.jpg"));

    GraphView *graphView() const { return m_view; }

    // The bar series of the rows (first and second value of each "a|b" row) and the pie slices.
    QList<GraphSeries> barSeries() const;
    QList<GraphSlice> pieSlices() const;

    QStringList rows;
    QStringList categories;
    QStringList seriesNames;
    QStringList sliceLabels;
    QStringList sliceValues;

private:
    GraphView *m_view;
};
