/*
 * Draws one dashboard tile: a framed box with a fitted title, corner icons and, depending on its
 * type, a KPI row, a gauge, planner counts or a world clock. Sizes are given in dashboard units
 * and turned into pixels by a scale that follows the display font size. The extra widgets are
 * created on first need, either by setWidgetType or by the first data call, and are placed by hand
 * rather than by the layout. The mode flags record which of them are built. World clock mode
 * clears the other flags, hides title and icons and makes the whole tile clickable.
 */
#include "dashboard/tiles/dashboarditem.h"

#include "core/settings/displaysettings.h"
#include "dashboard/tiles/gaugewidget.h"
#include "dashboard/tiles/sparklinewidget.h"
#include "dashboard/tiles/trendarrow.h"
#include "dashboard/worldclock/worldclockwidget.h"
#include "widgets/table/tablestatusicons.h"
#include "appearance/styling/svgrenderer.h"
#include "appearance/theme/colorroles.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

// Tile sizes are in dashboard units, but the icon sizes, the inset and the slack below are plain
// pixels and do not grow with the scale.
constexpr int kTileWidth = 183;
constexpr int kTileHeight = 112;
constexpr int kWorldClockWidth = 285;
constexpr int kIconRender = 40;
constexpr int kIconInset = 8;
constexpr int kRemoveSlack = 5;
// A length in dashboard units whose pixel size tells whether the dashboard scale has changed.
constexpr int kKpiRowProbeUnits = 1000;
constexpr int kStatusIconSize = 16;
// The scale is the display font size in points over ten, within these bounds.
constexpr double kPointsPerUnit = 10.0;
constexpr double kMinScale = 0.9;
constexpr double kMaxScale = 1.8;
const QLatin1String kFontSizeKey("Display/fontSize");
const QLatin1String kNewTaskIcon("neue-aufgabe");
const QLatin1String kIconFolder(":/pics/dashboard/");

// Bytes for printf's %s. The returned array is a temporary, so constData() may be used only within
// the same statement.
QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

// The size a text needs when wrapped at the given width. The box is made very tall so that its
// height sets no limit.
QSize textBox(const QFontMetrics &metrics, int width, const QString &text)
{
    return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).size();
}

} // namespace

double dashboardScale()
{
    // Every size of a tile asks for the scale: the setting is read again whenever the display INI
    // changed (a write of this process, or of another one seen by the file watcher).
    static int readAt = -1;
    static double scale = 1.0;
    const int count = NYX::displaySettingsGeneration();
    if (count != readAt) {
        readAt = count;
        bool ok = false;
        const double size = NYX::readDisplaySetting(kFontSizeKey, NYX::defaultFontSize()).toDouble(&ok);
        // Font size 12 gives scale 1.2, and 20 would give 2.0 but is held at 1.8. A stored value
        // that is not a number falls back to the default font size.
        scale = qBound(kMinScale, (ok ? size : NYX::defaultFontSize()) / kPointsPerUnit, kMaxScale);
    }
    return scale;
}

// Rounds to the nearest pixel: 183 units at scale 1.2 are 219.6, so 220. Each length is rounded by
// itself, so a sum of parts can differ by a pixel from the rounded sum.
int dashboardUnits(double n)
{
    return int(std::lround(n * dashboardScale()));
}

// Fits a text in two steps: first the font shrinks until the longest word fits the width, then
// whole words are cut from the end until the text fits the given number of lines. The tooltip
// keeps the full text.
void fitLabelText(QLabel *label, const QString &text, int width, int lines)
{
    label->setWordWrap(true);
    label->setToolTip(text);
    if (text.isEmpty() || width <= 0) {
        label->setText(text);
        return;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    QFont font;
    // Starts from the application's default font, not the label's, so an earlier shrink is not
    // carried over. pointSize() is -1 for a font set in pixels, hence the 10. A start of 12 may go
    // down to 9, a start of 9 only to 7.
    const int start = font.pointSize() > 0 ? font.pointSize() : 10;
    const int smallest = qMax(start - 3, 7);
    int size = start;
    auto widestWord = [&](const QFont &f) {
        const QFontMetrics metrics(f);
        int widest = 0;
        for (const QString &word : words)
            widest = qMax(widest, metrics.horizontalAdvance(word));
        return widest;
    };
    font.setPointSize(size);
    // Only single words count here, since wrapping happens between words and a word wider than the
    // label would be clipped.
    while (widestWord(font) > width && size > smallest) {
        --size;
        font.setPointSize(size);
    }
    label->setFont(font);

    const QFontMetrics metrics(font);
    // The height of one line is measured with a capital and a descender, using the same wrapping
    // call as the text itself, so that the two heights can be compared.
    const int limit = lines * textBox(metrics, width, QStringLiteral("Xg")).height();
    QString shown = text;
    if (textBox(metrics, width, text).height() > limit) {
        // Tries the longest shortened text first. If not even the first word with the ellipsis
        // fits, or there is just one word, the full text stays.
        for (qsizetype count = words.size() - 1; count >= 1; --count) {
            const QString candidate = words.mid(0, count).join(QLatin1Char(' ')) + QChar(0x2026);
            if (textBox(metrics, width, candidate).height() <= limit) {
                shown = candidate;
                break;
            }
        }
    }
    label->setText(shown);
}

// Builds the plain tile with its title and icons; KPI, gauge, planner and clock parts follow
// later. The icon name decides the kind: the new-task tile has no module icon and shows its own
// picture in the action corner, where other tiles have the delete icon.
DashboardItem::DashboardItem(const QString &name, const QString &iconName, const QString &title,
                             const QString &runText, QWidget *parent)
    : QWidget(parent)
    , m_iconName(iconName)
    , m_title(title)
    , m_runText(runText)
    , m_borderColor(brandAccentColor())
    , m_textColor(textColor())
{
    setObjectName(name);
    // A QWidget subclass paints the border and background of its style sheet only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_textLabel = new QLabel(this);
    fitText(title);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const bool newTask = iconName == kNewTaskIcon;
    if (!newTask) {
        const QPixmap icon = renderIcon(kIconFolder + iconName + QLatin1String(".svg"));
        // No label is made for a picture that could not be rendered, so the icon pointers may be
        // null and are checked before use.
        if (!icon.isNull()) {
            m_moduleIcon = new QLabel(this);
            m_moduleIcon->setObjectName(QStringLiteral("moduleIcon"));
            m_moduleIcon->setPixmap(icon);
            m_moduleIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    const QPixmap action =
        renderIcon(kIconFolder + (newTask ? QLatin1String("neue-aufgabe.svg") : QLatin1String("loeschen.svg")));
    if (!action.isNull()) {
        m_actionIcon = new QLabel(this);
        m_actionIcon->setObjectName(QStringLiteral("actionIcon"));
        m_actionIcon->setPixmap(action);
    }

    if (newTask)
        setStyleSheet(QStringLiteral("DashboardItem { border: 2px solid %1; border-radius: 8px; }"
                                     "QLabel { color: %1; font-weight: 700; border: none; }")
                          .arg(m_borderColor.name()));
    else
        setStyleSheet(QStringLiteral("DashboardItem { border: 2px solid %1; border-radius: 8px; }"
                                     "QLabel { color: %2; border: none; }")
                          .arg(m_borderColor.name(), m_textColor.name()));

    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(dashboardUnits(10));
    layout->addWidget(m_textLabel, 0, Qt::AlignTop);
    layout->addStretch();
    // The left and right margins are those that tileTextWidth() subtracts and must change together
    // with it. The bottom margin of 34 keeps the title out of the strip from 112 - 34 = 78 units
    // down, where the KPI and planner values stand.
    layout->setContentsMargins(dashboardUnits(10), dashboardUnits(8), dashboardUnits(45), dashboardUnits(34));
    setTileSize(kTileWidth, kTileHeight);
}

void DashboardItem::fitText(const QString &text)
{
    // Updates repeat the same title: fitting it again would give the same label.
    const int width = tileTextWidth();
    // The width is part of the comparison because it follows the scale, so a new font size setting
    // fits the same title again.
    if (text == m_fittedText && width == m_fittedWidth)
        return;
    fitLabelText(m_textLabel, text, width, 3);
    m_fittedText = text;
    m_fittedWidth = width;
}

// The room for the title inside a normal tile: at scale 1 this is 183 - 45 - 10 = 128 pixels. Each
// part is rounded separately, just as the layout margins are.
int DashboardItem::tileTextWidth()
{
    return dashboardUnits(183) - dashboardUnits(45) - dashboardUnits(10);
}

// Gives a null pixmap when the resource is missing or cannot be rendered. A picture 40 pixels wide
// comes out at 24.
QPixmap DashboardItem::renderIcon(const QString &resource) const
{
    if (!QFile::exists(resource))
        return {};
    SVGRenderer renderer(resource, QSize(kIconRender, kIconRender));
    const QPixmap picture = renderer.renderPixmap();
    if (picture.isNull())
        return {};
    return picture.scaled(int(picture.width() * 0.6), int(picture.height() * 0.6), Qt::KeepAspectRatio,
                          Qt::SmoothTransformation);
}

// The size is set first because the icons are placed from the tile's current width and height.
void DashboardItem::setTileSize(int widthUnits, int heightUnits)
{
    setFixedSize(dashboardUnits(widthUnits), dashboardUnits(heightUnits));
    placeCornerIcons();
}

// Puts the module icon in the upper right corner and the action icon in the lower right. Must run
// again after each size change, since the icons are not in the layout.
void DashboardItem::placeCornerIcons()
{
    if (m_moduleIcon) {
        const QSize size = m_moduleIcon->pixmap().size();
        m_moduleIcon->setGeometry(width() - size.width() - kIconInset, kIconInset, size.width(), size.height());
    }
    if (m_actionIcon) {
        const QSize size = m_actionIcon->pixmap().size();
        m_actionIcon->setGeometry(width() - size.width() - kIconInset, height() - size.height() - kIconInset,
                                  size.width(), size.height());
        // The remove area is the delete icon widened by 5 pixels on each side. A world clock tile
        // gets none, and buildWorldClockLayout clears the old one.
        if (!m_worldClockMode)
            m_removeArea = m_actionIcon->geometry().adjusted(-kRemoveSlack, -kRemoveSlack, kRemoveSlack,
                                                             kRemoveSlack);
    }
}

// Makes a label outside the layout that lets mouse events through to the tile. A child added to a
// visible parent stays hidden until show(), so the callers show it themselves.
QLabel *DashboardItem::plainChild(const QString &objectName, const QRect &geometry)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Builds the layout for the type unless its flag says it is there already. An unknown type is
// stored but leaves the tile's look as it is.
void DashboardItem::setWidgetType(const QString &type)
{
    m_widgetType = type;
    static const QStringList kpiTypes = {QStringLiteral("counter"), QStringLiteral("status"),
                                         QStringLiteral("sparkline"), QStringLiteral("kpi")};
    if (kpiTypes.contains(type)) {
        if (!m_kpiMode)
            buildKpiLayout();
    } else if (type == QLatin1String("planer") || type == QLatin1String("calendar")) {
        if (!m_planerMode)
            buildPlanerLayout();
    } else if (type == QLatin1String("gauge") || type == QLatin1String("progress")) {
        if (!m_gaugeMode)
            buildGaugeLayout();
    }
}

// Outside KPI mode the text is just the title. In KPI mode it is searched for a number, which goes
// to the value row, while the rest becomes the title. A text that fits neither form becomes the
// title as a whole and leaves the value shown before in place.
void DashboardItem::setText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // No flush of its own: an update sets the text of every tile, and each flush is a write; the log's
    // buffer goes out with the next flushed line.
    std::fprintf(stderr, "DEBUG setText: kpiMode=%d value='%s'\n", m_kpiMode ? 1 : 0, local(trimmed).constData());
    if (!m_kpiMode || !m_kpiValue) {
        fitText(text);
        return;
    }
    // "12,5 orders open" gives the value 12.5 and the title "orders open". A minus sign or a
    // second separator, as in "1.234,5 orders", does not match.
    static const QRegularExpression numberFirst(QStringLiteral("^(\\d+(?:[.,]\\d+)?)\\s+(.*)$"));
    static const QRegularExpression labelFirst(QStringLiteral("^(.+?):\\s*(\\d+(?:[.,]\\d+)?)\\s*$"));
    QRegularExpressionMatch match = numberFirst.match(trimmed);
    if (match.hasMatch()) {
        const QString number = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = number.toDouble(&ok);
        std::fprintf(stderr, "DEBUG setText: numRegex matched num='%s' label='%s' ok=%d\n", local(number).constData(),
                     local(match.captured(2)).constData(), ok ? 1 : 0);
        if (ok) {
            setKpiValue(value, QString(), 2);
            fitText(match.captured(2));
            return;
        }
    }
    match = labelFirst.match(trimmed);
    if (match.hasMatch()) {
        const QString number = match.captured(2).replace(QLatin1Char(','), QLatin1Char('.'));
        const qsizetype dot = number.indexOf(QLatin1Char('.'));
        // Keeps the decimals that were written, but at least two: "Rate: 3,1415" asks for four,
        // "Rate: 3,1" for two.
        const int decimals = dot < 0 ? 2 : qMax(2, int(number.size() - dot - 1));
        bool ok = false;
        const double value = number.toDouble(&ok);
        std::fprintf(stderr, "DEBUG setText: colonRegex matched label='%s' num='%s' decimals=%d ok=%d\n",
                     local(match.captured(1)).constData(), local(number).constData(), decimals, ok ? 1 : 0);
        if (ok) {
            setKpiValue(value, QString(), decimals);
            fitText(match.captured(1));
            return;
        }
    }
    std::fprintf(stderr, "DEBUG setText: no regex matched, using default\n");
    fitText(text);
}

// Shortens large values: 1500 gives "1.5K" and 2500000 gives "2.5M". Whole numbers lose their
// decimals, so 42.0 is "42", while 12.5 with two decimals is "12.50". Negative values are not
// shortened.
QString DashboardItem::kpiValueText(double value, int decimals)
{
    if (value >= 1000000.0)
        return QStringLiteral("%1M").arg(value / 1000000.0, 0, 'f', 1);
    if (value >= 1000.0)
        return QStringLiteral("%1K").arg(value / 1000.0, 0, 'f', 1);
    // The range is tested before the cast, because converting a double that does not fit into an
    // int is undefined behaviour.
    if (value >= double(INT_MIN) && value <= double(INT_MAX) && value == double(int(value)))
        return QString::number(int(value));
    return QString::number(value, 'f', decimals);
}

void DashboardItem::setKpiValue(double value, const QString &unit, int decimals)
{
    if (!m_kpiMode)
        buildKpiLayout();
    QString text = kpiValueText(value, decimals);
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    m_kpiValue->setText(text);
    // Comes after the text is set, since the row is laid out by the width of the value text.
    layoutKpiRow();
}

// Creates the value label, the trend arrow and the sparkline once; a later call reuses them and
// only restores size, positions and visibility.
void DashboardItem::buildKpiLayout()
{
    m_kpiMode = true;
    setTileSize(kTileWidth, kTileHeight);
    if (!m_kpiValue) {
        m_kpiValue = plainChild(QStringLiteral("kpiValue"), QRect());
        QFont font = m_kpiValue->font();
        font.setWeight(QFont::Bold);
        m_kpiValue->setFont(font);
        m_kpiValue->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(m_textColor.name()));
    }
    if (!m_trend) {
        m_trend = new TrendArrow(this);
        m_trend->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!m_sparkline) {
        m_sparkline = new SparklineWidget(this);
        m_sparkline->setFixedSize(dashboardUnits(50), dashboardUnits(18));
        m_sparkline->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Clearing the key makes the next call place the row even if text and scale are unchanged.
    m_kpiRowKey = {};
    layoutKpiRow();
    m_kpiValue->show();
    m_trend->show();
    m_sparkline->show();
}

// Places value, trend arrow and sparkline from left to right, each starting from the one before,
// so a long value pushes the others towards the action icon.
void DashboardItem::layoutKpiRow()
{
    if (!m_kpiValue || !m_trend || !m_sparkline)
        return;
    // Updates mostly bring the value text the row was laid out for: the same geometry again.
    const int right = m_actionIcon ? m_actionIcon->x() : width();
    // The scale enters the key as the pixel size of 1000 units, so that a change from 1.2 to 1.21
    // shows up as 1200 against 1210.
    const KpiRowKey key{m_kpiValue->text(), right, dashboardUnits(kKpiRowProbeUnits)};
    if (key == m_kpiRowKey)
        return;
    m_kpiRowKey = key;
    const int textWidth = QFontMetrics(m_kpiValue->font()).horizontalAdvance(m_kpiValue->text());
    const QRect value(dashboardUnits(10), dashboardUnits(78), qMax(dashboardUnits(40), textWidth + 2),
                      dashboardUnits(20));
    m_kpiValue->setGeometry(value);
    const QRect trend(value.x() + value.width(), dashboardUnits(80), qMax(dashboardUnits(40), 45),
                      qMax(dashboardUnits(16), 20));
    m_trend->setGeometry(trend);
    const int sparkX = trend.x() + dashboardUnits(45);
    // The sparkline takes what is left before the icon. At scale 1 with a 60-pixel text, the value
    // is 62 wide from 10, the trend starts at 72 and the sparkline at 117; with the icon at 151 it
    // gets 34 pixels instead of 50.
    const int sparkWidth = qMin(dashboardUnits(50), right - sparkX);
    m_sparkline->move(sparkX, dashboardUnits(78));
    m_sparkline->setMinimumSize(0, 0);
    // A very long value can leave a negative width, which is turned into 0, so the sparkline takes
    // no room.
    m_sparkline->setFixedSize(sparkWidth < 1 ? 0 : sparkWidth, dashboardUnits(18));
}

// Puts the gauge at the right, 125 units in, and its caption at the left, ending at 120 units so
// that the two do not touch.
void DashboardItem::buildGaugeLayout()
{
    m_gaugeMode = true;
    setTileSize(kTileWidth, kTileHeight);
    if (!m_gauge) {
        m_gauge = new GaugeWidget(this);
        m_gauge->setObjectName(QStringLiteral("gaugeWidget"));
        m_gauge->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_gauge->move(dashboardUnits(125), dashboardUnits(50));
    if (!m_gaugeLabel) {
        m_gaugeLabel = plainChild(QStringLiteral("gaugeLabel"), QRect(dashboardUnits(10), dashboardUnits(80),
                                                                      dashboardUnits(110), dashboardUnits(16)));
        QFont font = m_gaugeLabel->font();
        font.setPointSizeF(8 * dashboardScale());
        m_gaugeLabel->setFont(font);
        m_gaugeLabel->setStyleSheet(QStringLiteral("border: none; color: #666;"));
        m_gaugeLabel->setAlignment(Qt::AlignCenter);
    }
    m_gauge->show();
    m_gaugeLabel->show();
}

void DashboardItem::setGaugeData(double current, double maximum)
{
    if (!m_gaugeMode)
        buildGaugeLayout();
    m_gauge->setValues(current, maximum);
    // Both numbers are rounded to whole ones for the caption only: 12.6 of 50 reads "13 / 50",
    // while the gauge gets the exact values.
    m_gaugeLabel->setText(QStringLiteral("%1 / %2").arg(current, 0, 'f', 0).arg(maximum, 0, 'f', 0));
}

void DashboardItem::buildPlanerLayout()
{
    m_planerMode = true;
    setTileSize(kTileWidth, kTileHeight);
    // The two pairs share one row: icon from 10 to 26 units and count from 28 to 63, then icon
    // from 70 to 86 and count from 88 to 123.
    auto statusIcon = [this](const QString &objectName, int x, const QString &status) {
        QLabel *icon = plainChild(objectName, QRect(dashboardUnits(x), dashboardUnits(80), dashboardUnits(16),
                                                    dashboardUnits(16)));
        icon->setPixmap(tableStatusIcon(status).pixmap(kStatusIconSize, kStatusIconSize));
        return icon;
    };
    auto count = [this](const QString &objectName, int x, const char *color) {
        QLabel *label = plainChild(objectName, QRect(dashboardUnits(x), dashboardUnits(78), dashboardUnits(35),
                                                     dashboardUnits(20)));
        QFont font = label->font();
        font.setWeight(QFont::Bold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(QLatin1String(color)));
        return label;
    };
    if (!m_overdueIcon)
        m_overdueIcon = statusIcon(QStringLiteral("overdueIcon"), 10, QStringLiteral("overdue"));
    if (!m_overdueCount)
        m_overdueCount = count(QStringLiteral("overdueCount"), 28, "#e74c3c");
    if (!m_todayIcon)
        m_todayIcon = statusIcon(QStringLiteral("todayIcon"), 70, QStringLiteral("pending"));
    if (!m_todayCount)
        m_todayCount = count(QStringLiteral("todayCount"), 88, "#f39c12");
    for (QLabel *label : {m_overdueIcon, m_overdueCount, m_todayIcon, m_todayCount})
        label->show();
}

// A count of zero hides both the number and its icon, and the next count other than zero shows
// them again at the same place.
void DashboardItem::setPlanerCounts(int overdue, int today)
{
    if (!m_planerMode)
        buildPlanerLayout();
    m_overdueCount->setText(QString::number(overdue));
    m_overdueCount->setVisible(overdue != 0);
    m_overdueIcon->setVisible(overdue != 0);
    m_todayCount->setText(QString::number(today));
    m_todayCount->setVisible(today != 0);
    m_todayIcon->setVisible(today != 0);
}

void DashboardItem::setHistory(const QList<double> &values)
{
    if (!m_kpiMode)
        buildKpiLayout();
    m_sparkline->setData(values);
    // The trend is the change from the first to the last value in percent: 80 to 100 gives 25.
    // With fewer than two values, or a first value of 0 that cannot be divided by, the arrow keeps
    // its previous value.
    if (values.size() >= 2 && values.first() != 0)
        m_trend->setValue((values.last() - values.first()) / values.first() * 100.0);
}

// Sets the same arrow as setHistory, so whichever of the two is called last decides what is shown.
void DashboardItem::setTrend(double percent)
{
    if (!m_kpiMode)
        buildKpiLayout();
    m_trend->setValue(percent);
}

// An empty text hides the line but keeps its label for later use, and creates none if there was
// none yet.
void DashboardItem::setSecondaryText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (m_secondary) {
            m_secondary->clear();
            m_secondary->hide();
        }
        return;
    }
    if (!m_secondary) {
        m_secondary = plainChild(QStringLiteral("secondaryLabel"), QRect(dashboardUnits(10), dashboardUnits(50),
                                                                         dashboardUnits(160), dashboardUnits(16)));
        QFont font = m_textLabel->font();
        font.setWeight(QFont::Bold);
        // One point smaller than the title's font at the time the label is created, but not below
        // 7. Later fits of the title do not change it.
        font.setPointSize(qMax(7, font.pointSize() - 1));
        m_secondary->setFont(font);
        m_secondary->setStyleSheet(QStringLiteral("color: #cc0000; border: none; background: transparent;"));
    }
    m_secondary->setText(trimmed);
    m_secondary->show();
    // Raised on each call because it overlaps other children: it runs to 170 units at height 50,
    // where the gauge starts at 125, and widgets created later lie on top.
    m_secondary->raise();
}

void DashboardItem::setWorldClockMode(bool on)
{
    if (on == m_worldClockMode)
        return;
    // The flag must be set before the layout is built, because placeCornerIcons reads it to decide
    // about the remove area.
    m_worldClockMode = on;
    if (!on)
        return;
    // With the KPI flag cleared, setText treats its text as a plain title again, and that label is
    // hidden in this mode.
    m_kpiMode = m_planerMode = m_gaugeMode = false;
    buildWorldClockLayout();
}

void DashboardItem::buildWorldClockLayout()
{
    // The wider size comes first, as the clock's geometry below is taken from the tile's width and
    // height, less 5 pixels on each side.
    setTileSize(kWorldClockWidth, kTileHeight);
    m_textLabel->hide();
    if (m_actionIcon)
        m_actionIcon->hide();
    if (m_moduleIcon)
        m_moduleIcon->hide();
    m_removeArea = QRect();
    if (!m_worldClock) {
        m_worldClock = new WorldClockWidget(this);
        m_worldClock->setObjectName(QStringLiteral("worldClockWidget"));
        // Clicks pass through the clock to the tile, where mousePressEvent emits the same signal
        // that the clock's own request is connected to.
        m_worldClock->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(m_worldClock, &WorldClockWidget::configureRequested, this,
                &DashboardItem::worldClockConfigRequested);
    }
    m_worldClock->setGeometry(5, 5, width() - 10, height() - 10);
    m_worldClock->show();
}

void DashboardItem::setWorldClockCities(const QStringList &codes)
{
    // Switching the mode on also creates the clock widget, so the pointer used below is set.
    if (!m_worldClockMode)
        setWorldClockMode(true);
    m_worldClock->setCities(codes);
}

QStringList DashboardItem::worldClockCities() const
{
    return m_worldClock ? m_worldClock->cities() : QStringList();
}

// In world clock mode a left click anywhere on the tile asks for the configuration and ends there.
// Other buttons and modes take the default path, which ignores the event and so passes it to the
// parent.
void DashboardItem::mousePressEvent(QMouseEvent *event)
{
    if (m_worldClockMode && event->button() == Qt::LeftButton) {
        emit worldClockConfigRequested();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
