#pragma once

#include "dashboard/graph/graphseries.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QLabel;

// A chart of category data (up to three bar series and four line series) or of pie slices, drawn natively,
// that can be rendered into an image off screen. A view whose scene is unavailable shows the label
// "Grafik nicht verfügbar" instead; its data operations then do nothing and its image is null.
class GraphView : public QWidget
{
    Q_OBJECT
public:
    enum class Scene { Drawn, Unavailable };

    static constexpr int maxBarSets = 3;
    static constexpr int maxLines = 4;

    explicit GraphView(QWidget *parent = nullptr, Scene scene = Scene::Drawn);

    bool isReady() const { return m_ready; }

    void setCategoryData(const QStringList &categories, const QList<GraphSeries> &series);
    void setPieData(const QList<GraphSlice> &slices, const QList<QColor> &colours);
    QImage grabImage(const QSize &size);

    // The value range of the y axis: from the lowest value (or 0) less a margin when below 0, to the
    // highest value (or 0) plus the margin; the margin is 8 % of the range plus 1.
    static QPair<double, double> valueRange(const QList<GraphSeries> &series);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paint(QPainter &painter, const QRect &area) const;
    void paintCategories(QPainter &painter, const QRect &area) const;
    void paintPie(QPainter &painter, const QRect &area) const;

    bool m_ready = false;
    bool m_pieMode = false;
    QLabel *m_fallbackLabel = nullptr;
    QStringList m_categories;
    QList<GraphSeries> m_bars;
    QList<GraphSeries> m_lines;
    QList<GraphSlice> m_slices;
    QList<QColor> m_sliceColours;
};
