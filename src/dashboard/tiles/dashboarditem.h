#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class GaugeWidget;
class QLabel;
class SparklineWidget;
class TrendArrow;
class WorldClockWidget;

// Sets the label's text so that it fits the width in at most that many lines: the font steps down by
// up to three points (not below 7) until the widest word fits, then trailing words give way to "…".
void fitLabelText(QLabel *label, const QString &text, int width, int lines);

// The dashboard's scale: "Display/fontSize" / 10, kept within 0.9 .. 1.8; read anew at every call.
double dashboardScale();
// n units in pixels at the present scale.
int dashboardUnits(double n);

// One tile of a dashboard: a rounded box with a wrapped text, a module icon top right and a remove button
// bottom right, and by its type a KPI, gauge, planner or world-clock layout.
class DashboardItem : public QWidget
{
    Q_OBJECT

public:
    DashboardItem(const QString &name, const QString &iconName, const QString &title, const QString &runText,
                  QWidget *parent = nullptr);

    static int tileTextWidth();

    QString iconName() const { return m_iconName; }
    // The title the tile was built with; the texts of data updates (setText) leave it as it is.
    QString title() const { return m_title; }
    QString runText() const { return m_runText; }
    void setRunText(const QString &runText) { m_runText = runText; }
    QString widgetType() const { return m_widgetType; }
    QRect removeButtonArea() const { return m_removeArea; }

    bool isKpiMode() const { return m_kpiMode; }
    bool isGaugeMode() const { return m_gaugeMode; }
    bool isPlanerMode() const { return m_planerMode; }
    bool isWorldClockMode() const { return m_worldClockMode; }

    void setWidgetType(const QString &type);
    void setText(const QString &text);
    void setKpiValue(double value, const QString &unit, int decimals);
    void setTrend(double percent);
    void setHistory(const QList<double> &values);
    void setGaugeData(double current, double maximum);
    void setPlanerCounts(int overdue, int today);
    void setSecondaryText(const QString &text);
    void setWorldClockMode(bool on);
    void setWorldClockCities(const QStringList &codes);
    QStringList worldClockCities() const;

    // The value as the KPI layout writes it: 1.3M, 1.5K, 999, 12.50.
    static QString kpiValueText(double value, int decimals);

    // The parts, for the screen controller and the tests.
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *kpiValueLabel() const { return m_kpiValue; }
    TrendArrow *trendArrow() const { return m_trend; }
    SparklineWidget *sparkline() const { return m_sparkline; }
    GaugeWidget *gauge() const { return m_gauge; }
    QLabel *gaugeLabel() const { return m_gaugeLabel; }
    WorldClockWidget *worldClock() const { return m_worldClock; }

signals:
    void worldClockConfigRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap renderIcon(const QString &resource) const;
    void fitText(const QString &text);
    void buildKpiLayout();
    void layoutKpiRow();
    void buildGaugeLayout();
    void buildPlanerLayout();
    void buildWorldClockLayout();
    void setTileSize(int widthUnits, int heightUnits);
    void placeCornerIcons();
    QLabel *plainChild(const QString &objectName, const QRect &geometry);

    QString m_iconName;
    QString m_title;
    QString m_runText;
    QString m_widgetType;
    QColor m_borderColor;
    QColor m_textColor;
    QRect m_removeArea;
    QString m_fittedText;
    int m_fittedWidth = -1;
    // What the KPI row was last laid out for: value text, right edge, scale.
    struct KpiRowKey
    {
        QString text;
        int right = -1;
        int scaled = -1;
        bool operator==(const KpiRowKey &) const = default;
    };
    KpiRowKey m_kpiRowKey;

    QLabel *m_textLabel = nullptr;
    QLabel *m_moduleIcon = nullptr;
    QLabel *m_actionIcon = nullptr;
    QLabel *m_kpiValue = nullptr;
    TrendArrow *m_trend = nullptr;
    SparklineWidget *m_sparkline = nullptr;
    GaugeWidget *m_gauge = nullptr;
    QLabel *m_gaugeLabel = nullptr;
    QLabel *m_overdueIcon = nullptr;
    QLabel *m_overdueCount = nullptr;
    QLabel *m_todayIcon = nullptr;
    QLabel *m_todayCount = nullptr;
    QLabel *m_secondary = nullptr;
    WorldClockWidget *m_worldClock = nullptr;

    bool m_kpiMode = false;
    bool m_gaugeMode = false;
    bool m_planerMode = false;
    bool m_worldClockMode = false;
};
