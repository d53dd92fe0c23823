/*
 * Turns collected text rows and slice texts into numbers, passes them to the graph view and writes
 * the rendered picture to disk. The data lists must be filled before a build call, which hands
 * their present content to the scene. saveImage comes last, because it renders whatever the scene
 * then holds.
 */
#include "documents/diagram/chart.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QImage>

#include <cmath>

namespace {

const QColor firstSeriesColour(QStringLiteral("#3987e5"));
const QColor secondSeriesColour(QStringLiteral("#e58a39"));

// A number in the C notation; 0 for a text that is none ("nan" and "inf" included).
double numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

Chart::Chart(GraphView::Scene scene)
    : m_view(new GraphView(this, scene))
{
    setCentralWidget(m_view);
    resize(windowSize);
}

QList<GraphSeries> Chart::barSeries() const
{
    GraphSeries first{GraphSeries::Bar, seriesNames.value(0), firstSeriesColour, {}};
    GraphSeries second{GraphSeries::Bar, seriesNames.value(1), secondSeriesColour, {}};
    for (const QString &row : rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        // A row without a separator adds to neither series, so the values of later rows move up
        // one category.
        if (parts.size() < 2)
            continue;
        first.values.append(numberOf(parts.at(0)));
        second.values.append(numberOf(parts.at(1)));
    }
    return {first, second};
}

QList<GraphSlice> Chart::pieSlices() const
{
    QList<GraphSlice> slices;
    for (qsizetype i = 0; i < sliceLabels.size(); ++i) {
        QString text = sliceValues.value(i);
        // Dots go as grouping marks and the comma becomes the decimal point: "1.234,5" is read as
        // 1234.5 and rounded to 1235. A label without a value has an empty text here and yields 0.
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        // Halves away from zero.
        slices.append({sliceLabels.at(i), std::round(numberOf(text))});
    }
    return slices;
}

void Chart::buildBarChart()
{
    m_view->setCategoryData(categories, barSeries());
}

void Chart::buildPieChart()
{
    m_view->setPieData(pieSlices(), {});
}

bool Chart::saveImage(const QString &documentFolder, const QString &pictureName)
{
    resize(windowSize);
    setAttribute(Qt::WA_DontShowOnScreen);
    // Once the window counts as visible, grabImage only resizes its quick widget.
    show();
    QCoreApplication::processEvents();
    const QImage image = m_view->grabImage(imageSize);
    hide();

    // The package folder itself is never made here: a job that has gone removed it.
    const QDir folder(documentFolder);
    const bool saved = !image.isNull() && folder.exists() && folder.mkpath(QStringLiteral("Pictures")) &&
                       image.save(folder.filePath(QStringLiteral("Pictures/") + pictureName), "JPEG");
    if (!saved)
        qDebug() << "Chart::saveImage failed (null image =" << image.isNull() << ")";
    return saved;
}
