/*
 * Feeds chart data to a QML scene by setting properties and invoking methods on objects looked up
 * by name, so no chart types are needed here. The constructor loads the scene and settles m_ready,
 * which the data calls, the lookup and the image grab test first; fallBack clears it and swaps the
 * scene for the label. Each data call selects either the category mode or the pie mode and
 * replaces the values of that mode, so data must be set before the image is grabbed.
 */
#include "documents/diagram/graphview.h"

#include "appearance/theme/thememanager.h"

#include <QCoreApplication>
#include <QLabel>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

const QUrl kScene(QStringLiteral("qrc:/qml/graphview.qml"));
const QUrl kMissingScene(QStringLiteral("qrc:/qml/graphview-missing.qml"));
const QColor kDefaultBarColour(QStringLiteral("#3987e5"));
const QColor kDefaultLineColour(QStringLiteral("#199e70"));
constexpr double kMarginShare = 0.08;

const char *const kBarSets[GraphView::maxBarSets] = {"barSet0", "barSet1", "barSet2"};
const char *const kLines[GraphView::maxLines] = {"line0", "line1", "line2", "line3"};

} // namespace

GraphView::GraphView(QWidget *parent, Scene scene)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GraphView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(320, 180);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_fallbackLabel = new QLabel(tr("Grafik nicht verfügbar"), this);
    m_fallbackLabel->setAlignment(Qt::AlignCenter);
    m_fallbackLabel->setWordWrap(true);
    m_fallbackLabel->hide();
    layout->addWidget(m_fallbackLabel);
    m_quickWidget = new QQuickWidget(this);
    m_quickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    layout->addWidget(m_quickWidget);
    connect(m_quickWidget, &QQuickWidget::sceneGraphError, this,
            [this](QQuickWindow::SceneGraphError, const QString &message) { fallBack(message); });
    m_quickWidget->setSource(scene == Scene::Drawn ? kScene : kMissingScene);

    // The status alone is not enough: applyScheme and the data calls use the root object without a
    // null check, so m_ready may only become true when one exists.
    if (m_quickWidget->status() != QQuickWidget::Error && m_quickWidget->rootObject()) {
        m_ready = true;
        applyScheme();
        return;
    }
    QString message;
    for (const QQmlError &error : m_quickWidget->errors())
        message += error.toString() + QLatin1Char('\n');
    fallBack(message.isEmpty() ? QStringLiteral("QML load failed") : message);
}

// Serves both a failed load and the sceneGraphError signal. With m_ready cleared, findQmlChild
// returns null and the data calls return early, so they leave the hidden scene alone.
void GraphView::fallBack(const QString &message)
{
    std::fprintf(stderr, ">>> GraphView: falling back to label (%s)\n", qPrintable(message.trimmed()));
    std::fflush(stderr);
    m_ready = false;
    m_quickWidget->hide();
    m_fallbackLabel->show();
}

void GraphView::applyScheme()
{
    QQuickItem *root = m_quickWidget->rootObject();
    const bool dark = ThemeManager::instance()->effectiveTheme() == ThemeManager::Dark;
    root->setProperty("scheme", dark ? 0 : 1);
    root->setProperty("surface", QColor(dark ? "#1c1c1a" : "#ffffff"));
    root->setProperty("gridColor", QColor(dark ? "#3a3a38" : "#e2e2e2"));
    root->setProperty("axisColor", QColor(dark ? "#9a9a9a" : "#666666"));
}

QObject *GraphView::findQmlChild(const QString &name) const
{
    if (!m_ready)
        return nullptr;
    QQuickItem *root = m_quickWidget->rootObject();
    // The root's "named" map is asked first; findChild is the fallback and matches the objectName
    // of descendants of the root.
    if (QObject *named = root->property("named").toMap().value(name).value<QObject *>())
        return named;
    return root->findChild<QObject *>(name);
}

QPair<double, double> GraphView::valueRange(const QList<GraphSeries> &series)
{
    double low = 0.0;
    double high = 0.0;
    for (const GraphSeries &one : series) {
        for (double value : one.values) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    // Values from -10 to 40 span 50, so the margin is 50 * 0.08 + 1 = 5 and the axis runs from -15
    // to 45. The added 1 keeps the range from collapsing when all values are 0 or the list is
    // empty: the axis is then 0 to 1.
    const double extra = (high - low) * kMarginShare + 1.0;
    return {low < 0.0 ? low - extra : low, high + extra};
}

void GraphView::setCategoryData(const QStringList &categories, const QList<GraphSeries> &series)
{
    if (!m_ready)
        return;
    m_quickWidget->rootObject()->setProperty("pieMode", false);
    if (QObject *axis = findQmlChild(QStringLiteral("xAxis")))
        axis->setProperty("categories", categories);

    // Bars and lines take their slots separately, in list order: Bar, Line, Bar fill barSet0,
    // line0 and barSet1. A series beyond its kind's limit is skipped, while later ones of the
    // other kind still get a slot.
    int bars = 0;
    int lines = 0;
    for (const GraphSeries &one : series) {
        if (one.kind == GraphSeries::Line) {
            if (lines >= maxLines)
                continue;
            QObject *line = findQmlChild(QLatin1String(kLines[lines++]));
            if (!line)
                continue;
            // The points are appended one by one, so those of an earlier call have to go first.
            // The index serves as x: the values 5 and 7 become (0, 5) and (1, 7).
            QMetaObject::invokeMethod(line, "clear");
            for (qsizetype i = 0; i < one.values.size(); ++i)
                QMetaObject::invokeMethod(line, "append", Q_ARG(qreal, qreal(i)),
                                          Q_ARG(qreal, one.values.at(i)));
            line->setProperty("color", one.colour.isValid() ? one.colour : kDefaultLineColour);
            if (!one.name.isEmpty())
                line->setProperty("name", one.name);
            line->setProperty("visible", true);
        } else if (one.kind == GraphSeries::Bar) {
            if (bars >= maxBarSets)
                continue;
            QObject *set = findQmlChild(QLatin1String(kBarSets[bars++]));
            if (!set)
                continue;
            QVariantList values;
            for (double value : one.values)
                values.append(value);
            set->setProperty("values", values);
            set->setProperty("color", one.colour.isValid() ? one.colour : kDefaultBarColour);
            if (!one.name.isEmpty())
                set->setProperty("label", one.name);
        }
    }
    // Slots this call did not fill may still hold series of an earlier, longer list; emptying them
    // keeps old data out of the picture.
    for (int i = bars; i < maxBarSets; ++i) {
        if (QObject *set = findQmlChild(QLatin1String(kBarSets[i])))
            set->setProperty("values", QVariantList());
    }
    for (int i = lines; i < maxLines; ++i) {
        if (QObject *line = findQmlChild(QLatin1String(kLines[i]))) {
            QMetaObject::invokeMethod(line, "clear");
            line->setProperty("visible", false);
        }
    }
    if (QObject *axis = findQmlChild(QStringLiteral("yAxis"))) {
        const auto [low, high] = valueRange(series);
        axis->setProperty("min", low);
        axis->setProperty("max", high);
    }
}

void GraphView::setPieData(const QList<GraphSlice> &slices, const QList<QColor> &colours)
{
    if (!m_ready)
        return;
    m_quickWidget->rootObject()->setProperty("pieMode", true);
    QObject *pie = findQmlChild(QStringLiteral("pie"));
    if (!pie)
        return;
    QMetaObject::invokeMethod(pie, "clear");
    for (qsizetype i = 0; i < slices.size(); ++i) {
        // Stays null when the call fails, for instance because the return type name does not match
        // the scene's; the colour is then skipped.
        QObject *slice = nullptr;
        // The slice comes back as the scene's own slice type, a QObject this library need not know.
        QMetaObject::invokeMethod(pie, "append", QGenericReturnArgument("DeclarativePieSlice*", &slice),
                                  Q_ARG(QString, slices.at(i).label), Q_ARG(qreal, slices.at(i).value));
        // The colour list may be shorter than the slices or empty; a slice without a valid entry
        // keeps the colour the scene gave it.
        if (slice && i < colours.size() && colours.at(i).isValid())
            slice->setProperty("color", colours.at(i));
    }
}

QImage GraphView::grabImage(const QSize &size)
{
    if (!m_ready || size.isEmpty())
        return QImage();
    // A visible view keeps its own size and only the quick widget is resized. A hidden one is
    // shown without appearing on the screen, and is hidden again after the grab.
    const bool wasVisible = isVisible();
    if (wasVisible) {
        m_quickWidget->resize(size);
    } else {
        setAttribute(Qt::WA_DontShowOnScreen, true);
        resize(size);
        show();
    }
    // Delivers the pending show, resize and layout events, so that the grab sees the new size.
    QCoreApplication::processEvents();
    QImage image = m_quickWidget->grabFramebuffer();
    if (!wasVisible) {
        hide();
        setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    // Second attempt through the ordinary widget rendering when the framebuffer gave no image.
    if (image.isNull())
        image = m_quickWidget->grab().toImage();
    return image;
}
