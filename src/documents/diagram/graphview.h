#pragma once

#include "documents/diagram/graphseries.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QLabel;
class QQuickWidget;

// A chart of category data (up to three bar series and four line series) or of pie slices, drawn by the
// Qt Charts scene qrc:/qml/graphview.qml in a QQuickWidget, that can be rendered into an image off
// screen. A scene that fails to load (or later reports a scene-graph error) leaves the label "Grafik nicht
// verfügbar" in its place for good; data operations then do nothing and the image is null.
class GraphView : public QWidget
{
    Q_OBJECT
public:
    // Unavailable loads a scene that does not exist, as a broken installation would.
    enum class Scene { Drawn, Unavailable };

    static constexpr int maxBarSets = 3;
    static constexpr int maxLines = 4;

    explicit GraphView(QWidget *parent = nullptr, Scene scene = Scene::Drawn);

    bool isReady() const { return m_ready; }

    void setCategoryData(const QStringList &categories, const QList<GraphSeries> &series);
    void setPieData(const QList<GraphSlice> &slices, const QList<QColor> &colours);
    QImage grabImage(const QSize &size);
    // An object of the scene by its name (series, bar sets and axes included); null while not ready.
    QObject *findQmlChild(const QString &name) const;

    // The value range of the y axis: from the lowest value (or 0) less a margin when below 0, to the
    // highest value (or 0) plus the margin; the margin is 8 % of the range plus 1.
    static QPair<double, double> valueRange(const QList<GraphSeries> &series);

private:
    void fallBack(const QString &message);
    void applyScheme();

    bool m_ready = false;
    QQuickWidget *m_quickWidget = nullptr;
    QLabel *m_fallbackLabel = nullptr;
};
