/*
 * Draws a Gantt board as a graphics scene from the rows of a table's model. A model change starts
 * a timer that reads the rows into m_board; relayout then derives the hidden time, margins and
 * scale, and buildScene replaces the whole scene. A resize or a switch of the toggle enters at
 * relayout, a theme change at buildScene. Hour 0 of the first line is the scene's origin: the
 * header column lies left of it, the time scale and legend above it. Scrolling only shifts the
 * pinned items, and a new current row only replaces its frame.
 */
#include "dashboard/gantt/ganttwidget.h"

#include "core/settings/settingsini.h"
#include "core/values/dbdate.h"
#include "core/values/fieldvalueformatter.h"
#include "dashboard/chart/arraymodel.h"
#include "dashboard/gantt/ganttbaritem.h"
#include "widgets/columns/columnsettings.h"
#include "widgets/formwindowinfo.h"
#include "widgets/table/tableview.h"
#include "appearance/theme/attributecolors.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/thememanager.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QItemSelectionModel>
#include <QLocale>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Both intervals are in milliseconds; the now line moves once a minute.
constexpr int kNowInterval = 60000;
constexpr int kDragScrollInterval = 40;
constexpr double kLineHeight = GanttBoard::lineHeight;
// A narrow viewport does not squeeze an hour below this; the scene becomes wider than the view and
// scrolls instead.
constexpr double kMinPixelsPerHour = 8;
constexpr double kMinHeaderWidth = 60;
constexpr double kMaxHeaderWidth = 280;
constexpr double kScaleHeight = 36;
constexpr double kLegendRowHeight = 22;
constexpr double kBandRowHeight = 18;
constexpr int kNumberTypeCode = 5;

// Ties the ending of a field name to the slot of m_columnIndex it fills. Endings are in lower case
// because names are lowered before they are compared.
struct RoleEnding
{
    const char *ending;
    GanttWidget::Role role;
};

// A column takes the role of the first ending its lower-cased field name ends with.
constexpr RoleEnding kRoleEndings[] = {
    {"_art", GanttWidget::Kind},
    {"_linie", GanttWidget::Line},
    {"_text", GanttWidget::Text},
    {"_tag", GanttWidget::Day},
    {"_von", GanttWidget::From},
    {"_bis", GanttWidget::To},
    {"_farbe", GanttWidget::Colour},
    {"_rahmen", GanttWidget::Frame},
    {"_tip", GanttWidget::Tip},
    {"_fest", GanttWidget::Fixed},
    {"_start", GanttWidget::Start},
    {"_tage", GanttWidget::Days},
    {"_tagesbeginn", GanttWidget::DayStart},
    {"_baender", GanttWidget::Bands},
    {"_band_std", GanttWidget::BandHours},
};

// Labels a scene item: data key 0 holds its kind, key 1 a number, which is a model row for bars,
// an hour for ticks and a running index for jumps.
void nameItem(QGraphicsItem *item, const QString &name, const QVariant &number = QVariant())
{
    item->setData(0, name);
    if (number.isValid())
        item->setData(1, number);
}

QPen cosmeticPen(const QColor &colour, double width = 1)
{
    QPen pen(colour, width);
    // A cosmetic pen keeps its width in pixels whatever the view's transformation.
    pen.setCosmetic(true);
    return pen;
}

QString shortGermanDayName(const QDate &date)
{
    // The locale is fixed, so the names are German whatever the system's language. A trailing dot
    // is cut, so "Mo." becomes "Mo".
    QString name = QLocale(QLocale::German, QLocale::Germany).dayName(date.dayOfWeek(), QLocale::ShortFormat);
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

bool isDarkTheme()
{
    return ThemeManager::instance()->effectiveTheme() == ThemeManager::Dark;
}

} // namespace

GanttWidget::GanttWidget(TableView *table, QWidget *parent)
    : QGraphicsView(parent)
    , m_tableView(table)
{
    // -1 marks a role without a column; cellText answers it with an empty text, so optional
    // columns may be absent.
    std::fill(std::begin(m_columnIndex), std::end(m_columnIndex), -1);
    m_model = arraySourceModel(table);
    setObjectName(QStringLiteral("GanttWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(360, 220);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scene = new QGraphicsScene(this);
    setScene(m_scene);

    m_rebuildTimer = new QTimer(this);
    m_rebuildTimer->setSingleShot(true);
    m_rebuildTimer->setInterval(0);
    connect(m_rebuildTimer, &QTimer::timeout, this, &GanttWidget::rebuildFromModel);
    connectArrayChanges(m_model.data(), this, &GanttWidget::scheduleRebuild);
    if (m_model) {
        // Removed rows shift the rows of the bars: a press or drag must not act on a stale row.
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &GanttWidget::onRowsRemoved);
    }
    // Moving through the table replaces only the frame of the current bar; the scene itself stays.
    if (table && table->selectionModel())
        connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &GanttWidget::updateCurrentFrame);

    m_nowTimer = new QTimer(this);
    m_nowTimer->setObjectName(QStringLiteral("ganttNowTimer"));
    m_nowTimer->setInterval(kNowInterval);
    connect(m_nowTimer, &QTimer::timeout, this, &GanttWidget::updateNowLine);
    m_nowTimer->start();
    m_dragScrollTimer = new QTimer(this);
    m_dragScrollTimer->setObjectName(QStringLiteral("ganttDragScrollTimer"));
    m_dragScrollTimer->setInterval(kDragScrollInterval);
    connect(m_dragScrollTimer, &QTimer::timeout, this, &GanttWidget::dragAutoScroll);
    // The items hold the colours they were built with, so a new theme needs a new scene but no new
    // layout.
    connect(ThemeManager::instance(), &ThemeManager::themeChanged, this, &GanttWidget::buildScene);

    // The button is a child of the view, not an item of the scene, so it stays in the corner while
    // the board scrolls.
    m_hideToggle = new QToolButton(this);
    m_hideToggle->setObjectName(QStringLiteral("ganttHideToggle"));
    m_hideToggle->setCheckable(true);
    m_hideToggle->setFocusPolicy(Qt::NoFocus);
    m_hideToggle->setAutoRaise(true);
    m_hideToggle->setText(tr("Arbeitszeit"));
    m_hideToggle->setToolTip(tr("Nur die Arbeitszeit zeigen (Nicht-Arbeitszeit ausblenden)"));
    connect(m_hideToggle, &QToolButton::toggled, this, &GanttWidget::onHideToggled);

    setAcceptDrops(true);
}

void GanttWidget::scheduleRebuild()
{
    // Starting a running timer restarts it, so a burst of changes ends in one rebuild when control
    // is back in the event loop.
    m_rebuildTimer->start();
}

void GanttWidget::onRowsRemoved()
{
    // Done at once, not in the rebuild: the timer fires later, and a mouse event in between would
    // still see the old rows.
    m_pressRow = -1;
    m_draggedRow = -1;
    m_dragScrollTimer->stop();
    scheduleRebuild();
}

void GanttWidget::resolveColumns()
{
    // The flag stays unset while table or model is missing, so the next rebuild tries again. Once
    // set, later rebuilds reuse the column numbers.
    if (m_columnsResolved || !m_tableView || !m_model)
        return;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString name = m_tableView->getColumnName(column).toLower();
        for (const RoleEnding &entry : kRoleEndings) {
            if (name.endsWith(QLatin1String(entry.ending))) {
                // If several columns share an ending, the last one wins.
                m_columnIndex[entry.role] = column;
                break;
            }
        }
    }
    m_columnsResolved = true;
    std::fprintf(stderr, ">>> Gantt: art=%d linie=%d tag=%d von=%d bis=%d start=%d tage=%d tagesbeginn=%d\n",
                 m_columnIndex[Kind], m_columnIndex[Line], m_columnIndex[Day], m_columnIndex[From],
                 m_columnIndex[To], m_columnIndex[Start], m_columnIndex[Days], m_columnIndex[DayStart]);
    std::fflush(stderr);
}

QString GanttWidget::cellText(int row, int column) const
{
    if (column < 0 || !m_model)
        return QString();
    const QModelIndex index = m_model->index(row, column);
    // The value under this role goes first; the displayed text is used only where that role has
    // none.
    QVariant value = m_model->data(index, Qt::UserRole + 2);
    if (!value.isValid())
        value = m_model->data(index, Qt::DisplayRole);
    return value.toString().trimmed();
}

double GanttWidget::parseNumber(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QString normal = NYX::normalizeNumberText(QString(), text, kNumberTypeCode);
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok ? value : 0;
}

// Reads the whole model anew. Settings of the board as a whole come from the first row; each row
// with a kind becomes an item. The board's fields must be filled before relayout, which computes
// from them.
void GanttWidget::rebuildFromModel()
{
    resolveColumns();
    QList<GanttItem> items;
    QStringList lines;
    // Cleared first, so an emptied model leaves a board without days, which isDrawable refuses,
    // and not the old one.
    m_board.bands.clear();
    m_board.startDate = QDate();
    m_board.days = 0;
    m_board.dayStartHour = 0;
    m_board.bandHours = 0;
    const int rows = m_model ? m_model->rowCount() : 0;
    if (rows > 0) {
        m_board.startDate = NYX::parseDateByDbdate(cellText(0, m_columnIndex[Start]));
        m_board.days = int(parseNumber(cellText(0, m_columnIndex[Days])));
        m_board.dayStartHour = parseNumber(cellText(0, m_columnIndex[DayStart]));
        const QStringList bands =
            cellText(0, m_columnIndex[Bands]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &band : bands)
            m_board.bands.append(band.trimmed());
        m_board.bandHours = parseNumber(cellText(0, m_columnIndex[BandHours]));
        // Loaded before relayout so that the first drawing already hides the non-working time if
        // the user chose so.
        loadHideSetting();
    }
    for (int row = 0; row < rows; ++row) {
        const QString kind = cellText(row, m_columnIndex[Kind]).toUpper();
        // A row without a kind yields no item, so an item's position can differ from its model
        // row; item.row keeps the latter.
        if (kind.isEmpty())
            continue;
        GanttItem item;
        item.kind = kind.at(0);
        item.line = cellText(row, m_columnIndex[Line]);
        item.text = cellText(row, m_columnIndex[Text]);
        item.day = NYX::parseDateByDbdate(cellText(row, m_columnIndex[Day]));
        item.from = parseNumber(cellText(row, m_columnIndex[From]));
        item.to = parseNumber(cellText(row, m_columnIndex[To]));
        item.colour = cellText(row, m_columnIndex[Colour]);
        item.frameColour = cellText(row, m_columnIndex[Frame]);
        item.tip = cellText(row, m_columnIndex[Tip]);
        item.fixed =
            cellText(row, m_columnIndex[Fixed]).compare(QLatin1String("J"), Qt::CaseInsensitive) == 0;
        item.row = row;
        // Lines stand in the order of their first L row, and a repeated name does not open a
        // second line.
        if (item.kind == QLatin1Char('L') && !lines.contains(item.line))
            lines.append(item.line);
        items.append(item);
    }
    m_board.setItems(items, lines);
    relayout();
}

// Derives the geometry in a fixed order: the hidden segments decide the total hours, the header
// width decides the room left for them, and both decide the pixels per hour. The scene is built
// last because its items are placed with these values.
void GanttWidget::relayout()
{
    // The empty name asks for the time in which no line works. Only that can be cut out of the
    // common time axis; the gaps of a single line are shaded instead.
    m_board.hiddenSegments =
        m_hideNonWorking ? m_board.nonWorkingSegments(QString()) : QList<GanttBoard::Segment>();
    const double total = m_board.displayHours(m_board.totalHours());

    const QFontMetricsF metrics(font());
    double header = kMinHeaderWidth;
    for (const GanttItem &item : m_board.items()) {
        if (item.kind == QLatin1Char('L'))
            header = std::max(header, metrics.horizontalAdvance(item.text) + 16);
    }
    header = std::ceil(std::min(header, kMaxHeaderWidth));
    // This follows the cap on purpose: the column must hold the button even if the button is wider
    // than the maximum.
    header = std::max(header, double(m_hideToggle->sizeHint().width() + 4));
    m_headerWidth = header;

    const bool hasLegend = std::any_of(m_board.items().cbegin(), m_board.items().cend(),
                                       [](const GanttItem &item) { return item.kind == QLatin1Char('F'); });
    const bool hasBands = !m_board.bands.isEmpty() && m_board.bandHours > 0;
    m_topMargin = kScaleHeight + (hasLegend ? kLegendRowHeight : 0) + (hasBands ? kBandRowHeight : 0);

    const double available = viewport()->width() - m_headerWidth;
    // 48 hours in 960 pixels give 20 per hour. In 240 pixels they would give 5, so the minimum of
    // 8 applies and the board is 384 pixels wide.
    m_pixelsPerHour =
        (total > 0 && available > 0) ? std::max(available / total, kMinPixelsPerHour) : kMinPixelsPerHour;

    // A board without lines still gets the height of one.
    const int lineCount = std::max<int>(m_board.lines().size(), 1);
    setSceneRect(-m_headerWidth, -m_topMargin, m_pixelsPerHour * total + m_headerWidth,
                 lineCount * kLineHeight + m_topMargin);
    // Only the first layout with days jumps to the start; later ones leave the user's scroll
    // position alone. It has to follow setSceneRect, which sets the range of the scroll bars.
    if (!m_scrolledToStart && m_board.days > 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        m_scrolledToStart = true;
    }
    const int frame = frameWidth();
    const QSize hint = m_hideToggle->sizeHint();
    m_hideToggle->setGeometry(frame + 2, frame + 2, std::max(hint.width(), int(m_headerWidth) - 4),
                              std::min(hint.height(), 32));
    m_hideToggle->raise();
    buildScene();
}

// Adds a rectangle with its text as a child, so the cell clips the text and takes it along. The
// scene owns both.
QGraphicsRectItem *GanttWidget::addCell(const QRectF &rect, const QString &text, const QColor &textColour,
                                        const QBrush &brush, const QPen &pen, const QString &name, int row)
{
    auto *cell = m_scene->addRect(rect, pen, brush);
    cell->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    nameItem(cell, name, row);
    if (!text.isEmpty()) {
        auto *label = new QGraphicsSimpleTextItem(text, cell);
        label->setFont(font());
        label->setBrush(textColour);
        const QRectF bounds = label->boundingRect();
        // Text wider than the cell starts at its left edge and loses its end, not both ends: 50
        // pixels of text in a cell from 0 to 30 would start at -10 and is moved to 2.
        const double x = std::max(rect.center().x() - bounds.width() / 2, rect.left() + 2);
        label->setPos(x, rect.center().y() - bounds.height() / 2);
    }
    return cell;
}

void GanttWidget::buildScene()
{
    // clear deletes the items, so each pointer kept to one must be dropped with it. Otherwise
    // updateCurrentFrame would delete a dead item and pinItems would move one.
    m_scene->clear();
    m_nowLine = nullptr;
    m_currentFrame = nullptr;
    m_insertMarker = nullptr;
    m_barsByRow.clear();
    m_pinnedItems.clear();
    m_scene->setBackgroundBrush(ganttBackgroundColor());
    if (!m_board.isDrawable())
        return;

    const double total = m_board.displayHours(m_board.totalHours());
    const double width = total * m_pixelsPerHour;
    const int lineCount = m_board.lines().size();
    // One rule more than there are lines, to close the last line at the bottom.
    for (int i = 0; i <= lineCount; ++i)
        nameItem(m_scene->addLine(0, i * kLineHeight, width, i * kLineHeight, cosmeticPen(borderColor())),
                 QStringLiteral("rowline"));

    QColor shade = mutedTextColor();
    shade.setAlpha(isDarkTheme() ? 90 : 60);
    for (const QString &line : m_board.lines()) {
        const double y = m_board.lineY(line);
        const QList<GanttBoard::Segment> gaps = m_board.nonWorkingSegments(line);
        for (const GanttBoard::Segment &gap : gaps) {
            const double x0 = m_board.displayHours(gap.first) * m_pixelsPerHour;
            const double x1 = m_board.displayHours(gap.second) * m_pixelsPerHour;
            // A gap that is cut out of the axis has both ends at the same display hour, so nothing
            // is left to shade.
            if (x1 - x0 < 0.5)
                continue;
            auto *rect = m_scene->addRect(x0, y, x1 - x0, kLineHeight, Qt::NoPen, shade);
            rect->setZValue(1);
            rect->setToolTip(line);
            nameItem(rect, QStringLiteral("shade"));
        }
    }

    const QFont barFont = font();
    const QColor barTextColour = textColor();
    const QString barName = QStringLiteral("bar");
    for (const GanttItem &item : m_board.items()) {
        const bool isBar = item.kind == QLatin1Char('B');
        // Bars and markers of a line that has no L row have no place on the board and are left
        // out.
        if ((!isBar && item.kind != QLatin1Char('M')) || m_board.lineIndex(item.line) < 0)
            continue;
        const double x0 = m_board.displayHours(m_board.hoursFromStart(item.day, item.from)) * m_pixelsPerHour;
        const double x1 = m_board.displayHours(m_board.hoursFromStart(item.day, item.to)) * m_pixelsPerHour;
        double w = x1 - x0;
        // displayHours clamps to the board, so a span outside it or wholly in hidden time shrinks
        // to nothing here. A span that ends before it starts is dropped too.
        if (w < 0.5)
            continue;
        const double y = m_board.lineY(item.line);
        if (isBar) {
            // One pixel is left free so that bars following each other without a pause stay
            // distinguishable.
            if (w > 2)
                w -= 1;
            const QColor frame = attributeForegroundColor(item.frameColour);
            auto *bar = new GanttBarItem(QRectF(x0, y + 4, w, 20), item.text, barFont, barTextColour);
            bar->setPen(frame.isValid() ? QPen(frame, 2) : QPen(Qt::NoPen));
            bar->setBrush(attributeBackgroundColor(item.colour));
            bar->setZValue(3);
            nameItem(bar, barName, item.row);
            m_scene->addItem(bar);
            // A bar in the tip's text stands for a line break.
            if (!item.tip.isEmpty())
                bar->setToolTip(QString(item.tip).replace(QLatin1Char('|'), QLatin1Char('\n')));
            m_barsByRow.insert(item.row, bar);
        } else {
            auto *marker =
                m_scene->addRect(x0, y, w, kLineHeight, Qt::NoPen, attributeBackgroundColor(item.colour));
            marker->setZValue(2);
            nameItem(marker, QStringLiteral("marker"), item.row);
        }
    }

    // Needs m_barsByRow filled, as it looks up the bar of the current row there.
    updateCurrentFrame();
    const bool hasBands = !m_board.bands.isEmpty() && m_board.bandHours > 0;
    const double bandRow = hasBands ? kBandRowHeight : 0;
    buildTimeScale(bandRow);
    buildJumps(bandRow);
    buildLegend();
    buildHeaderColumn();

    // Drawn at x 0 so that updateNowLine can place it by setX alone, without rebuilding it.
    m_nowLine = m_scene->addLine(0, -16, 0, lineCount * kLineHeight, QPen(warningColor(), 2));
    m_nowLine->setZValue(5);
    nameItem(m_nowLine, QStringLiteral("now"));
    updateNowLine();
    // The legend and header column were built at their unscrolled place; this moves them to where
    // the view is scrolled now.
    pinItems();
}

// Draws the day cells, the band cells below them and the hour ticks at the bottom. A board day is
// 24 hours from the day start hour, not from midnight, so a cell carries the date on which its day
// begins.
void GanttWidget::buildTimeScale(double bandRowHeight)
{
    const QPen pen = cosmeticPen(borderColor());
    // Days take 20 pixels and ticks 16, together the scale height of 36. With bands the days run
    // from -54 to -34, the bands to -16 and the ticks to 0.
    const double dayTop = -kScaleHeight - bandRowHeight;
    const double boardBottom = std::max<int>(m_board.lines().size(), 1) * kLineHeight;
    for (int i = 0; i < m_board.days; ++i) {
        const double x0 = m_board.displayHours(i * 24.0) * m_pixelsPerHour;
        const double x1 = m_board.displayHours((i + 1) * 24.0) * m_pixelsPerHour;
        // A day that is hidden completely has no width and gets neither cell nor line.
        if (x1 - x0 < 1)
            continue;
        const QDate date = m_board.startDate.addDays(i);
        addCell(QRectF(x0, dayTop, x1 - x0, 20),
                shortGermanDayName(date) + QLatin1Char(' ') + date.toString(QStringLiteral("dd.MM.")),
                textColor(), headerBackgroundColor(), pen, QStringLiteral("day"), -1);
        nameItem(m_scene->addLine(x0, 0, x0, boardBottom, pen), QStringLiteral("dayline"));
        if (bandRowHeight <= 0)
            continue;
        for (int j = 0; j < m_board.bands.size() && j * m_board.bandHours < 24; ++j) {
            const double from = i * 24.0 + j * m_board.bandHours;
            // The last band is cut at the end of the day: bands of 10 hours cover 0-10, 10-20 and
            // 20-24, and a fourth name is not shown.
            const double to = std::min((i + 1) * 24.0, from + m_board.bandHours);
            const double bx0 = m_board.displayHours(from) * m_pixelsPerHour;
            const double bx1 = m_board.displayHours(to) * m_pixelsPerHour;
            if (bx1 - bx0 < 1)
                continue;
            addCell(QRectF(bx0, dayTop + 20, bx1 - bx0, kBandRowHeight), m_board.bands.at(j), textColor(),
                    windowBackgroundColor(), pen, QStringLiteral("band"), -1);
        }
    }

    const QFontMetricsF metrics(font());
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("00")) + 6;
    int step = 24;
    // Takes the smallest step whose labels fit side by side; each candidate divides 24, so the
    // labels repeat daily. At 8 pixels per hour and a label of 20, 1 and 2 are too narrow with 8
    // and 16, and 3 fits with 24.
    for (int candidate : {1, 2, 3, 4, 6, 12}) {
        if (candidate * m_pixelsPerHour >= labelWidth) {
            step = candidate;
            break;
        }
    }
    const double total = m_board.totalHours();
    // Ticks stand on full clock hours even if the day starts between them: with a start of 6.5 the
    // first is at board hour 7 - 6.5 = 0.5 and is labelled 07.
    for (double u = std::ceil(m_board.dayStartHour) - m_board.dayStartHour; u <= total; u += 1) {
        const bool hidden =
            std::any_of(m_board.hiddenSegments.cbegin(), m_board.hiddenSegments.cend(),
                        [u](const GanttBoard::Segment &s) { return s.first < u && u < s.second; });
        if (hidden)
            continue;
        const int hour = int(std::lround(u + m_board.dayStartHour)) % 24;
        const double x = m_board.displayHours(u) * m_pixelsPerHour;
        const bool major = hour % step == 0;
        nameItem(m_scene->addLine(x, major ? -16 : -4, x, 0, pen), QStringLiteral("tick"), hour);
        // The tick at the board's end gets no label, as the text would stand outside the board.
        if (major && u < total) {
            auto *label = m_scene->addSimpleText(QString::asprintf("%02d", hour), font());
            label->setBrush(textColor());
            label->setPos(x + 2, (16 - label->boundingRect().height()) / 2 - 16);
            nameItem(label, QStringLiteral("ticklabel"), hour);
        }
    }
}

void GanttWidget::buildJumps(double bandRowHeight)
{
    const double bottom = std::max<int>(m_board.lines().size(), 1) * kLineHeight;
    int index = 0;
    for (const GanttBoard::Segment &segment : std::as_const(m_board.hiddenSegments)) {
        // A jump marks a place where time is missing between two visible parts. Hidden time at the
        // very start or end has nothing on its other side and gets none.
        if (segment.first <= 0 || segment.second >= m_board.totalHours())
            continue;
        // Both ends of a hidden segment share one display position, so the first is enough to
        // place the line.
        const double x = m_board.displayHours(segment.first) * m_pixelsPerHour;
        auto *jump = m_scene->addLine(x, -kScaleHeight - bandRowHeight, x, bottom, QPen(mutedTextColor(), 2));
        jump->setZValue(4);
        nameItem(jump, QStringLiteral("jump"), index++);
    }
}

void GanttWidget::buildLegend()
{
    const bool hasLegend = std::any_of(m_board.items().cbegin(), m_board.items().cend(),
                                       [](const GanttItem &item) { return item.kind == QLatin1Char('F'); });
    if (!hasLegend)
        return;
    // The strip starts without width and is sized at the end, once the entries are measured. They
    // are its children, so moving the strip moves the whole legend.
    auto *strip = m_scene->addRect(0, -m_topMargin, 0, kLegendRowHeight, Qt::NoPen, Qt::NoBrush);
    strip->setZValue(10);
    nameItem(strip, QStringLiteral("legendstrip"));
    m_pinnedItems.append(strip);
    double x = 4;
    for (const GanttItem &item : m_board.items()) {
        if (item.kind != QLatin1Char('F'))
            continue;
        const QColor frame = attributeForegroundColor(item.frameColour);
        auto *square = new QGraphicsRectItem(x, -m_topMargin + 4, 14, 14, strip);
        square->setBrush(attributeBackgroundColor(item.colour));
        square->setPen(frame.isValid() ? QPen(frame, 2) : QPen(Qt::NoPen));
        nameItem(square, QStringLiteral("legend"), item.row);
        auto *text = new QGraphicsSimpleTextItem(item.text, strip);
        text->setFont(font());
        text->setBrush(textColor());
        text->setPos(x + 18, (kLegendRowHeight - text->boundingRect().height()) / 2 - m_topMargin);
        nameItem(text, QStringLiteral("legendtext"), item.row);
        // The text starts 18 pixels after its square, so 30 leaves a space of 12: a text of 40
        // pixels at x 4 ends at 62, and the next square starts at 74.
        x += text->boundingRect().width() + 30;
    }
    strip->setRect(0, -m_topMargin, x, kLegendRowHeight);
}

void GanttWidget::buildHeaderColumn()
{
    const double height = std::max<int>(m_board.lines().size(), 1) * kLineHeight + m_topMargin;
    // Filled with the background colour and stacked above the board, so that bars scrolled to the
    // left vanish beneath it.
    auto *column = m_scene->addRect(-m_headerWidth, -m_topMargin, m_headerWidth, height,
                                    cosmeticPen(borderColor()), ganttBackgroundColor());
    column->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    column->setZValue(10);
    nameItem(column, QStringLiteral("headercolumn"));
    m_pinnedItems.append(column);
    for (const GanttItem &item : m_board.items()) {
        if (item.kind != QLatin1Char('L'))
            continue;
        const QColor colour = attributeForegroundColor(item.colour);
        auto *text = new QGraphicsSimpleTextItem(item.text, column);
        text->setFont(font());
        // A line without a valid colour of its own uses the theme's text colour.
        text->setBrush(colour.isValid() ? colour : textColor());
        text->setPos(8 - m_headerWidth,
                     m_board.lineY(item.line) + (kLineHeight - text->boundingRect().height()) / 2);
        nameItem(text, QStringLiteral("header"), item.row);
    }
}

// Holds the header column and legend at the left of the view by moving them as far as it is
// scrolled. With a header of 100 and the view's left edge at scene x 150, the shift is 150 + 100 =
// 250, which puts the column at 150. Only x changes, so they still scroll vertically with the
// lines.
void GanttWidget::pinItems()
{
    const double x = std::max(mapToScene(0, 0).x() - sceneRect().left(), 0.0);
    for (QGraphicsItem *item : std::as_const(m_pinnedItems))
        item->setX(x);
}

// Replaces the frame around the bar of the table's current row. Markers and rows without a drawn
// bar get no frame.
void GanttWidget::updateCurrentFrame()
{
    // Deleting an item also takes it out of the scene. The pointer is null or alive here because
    // buildScene resets it whenever it clears the scene.
    delete m_currentFrame;
    m_currentFrame = nullptr;
    if (!m_tableView)
        return;
    QModelIndex current = m_tableView->currentIndex();
    // Bars are filed under rows of the source model, while a sorted or filtered table counts its
    // own rows.
    if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_tableView->model()))
        current = proxy->mapToSource(current);
    if (!current.isValid())
        return;
    QGraphicsRectItem *bar = m_barsByRow.value(current.row());
    if (!bar)
        return;
    m_currentFrame = m_scene->addRect(bar->rect(), QPen(selectionBackgroundColor(), 3), Qt::NoBrush);
    m_currentFrame->setZValue(bar->zValue() + 0.5);
    nameItem(m_currentFrame, QStringLiteral("current"), current.row());
}

void GanttWidget::updateNowLine()
{
    // Null while the board is not drawable; the timer keeps running and calls this all the same.
    if (!m_nowLine)
        return;
    const QTime time = QTime::currentTime();
    const double h = time.hour() + time.minute() / 60.0 + time.second() / 3600.0;
    const double b = m_board.hoursFromStart(QDate::currentDate(), h);
    if (b >= 0 && b <= m_board.totalHours()) {
        // During hidden time the line rests on the seam where that time is cut out.
        m_nowLine->setX(m_board.displayHours(b) * m_pixelsPerHour);
        m_nowLine->show();
    } else {
        m_nowLine->setX(0);
        m_nowLine->hide();
    }
}

QString GanttWidget::hideSettingGroup() const
{
    return tableSettingsGroup(m_tableView ? formWindowInfo(m_tableView->getForm()) : nullptr, QString());
}

// Needs m_tableView; the callers check it first.
QString GanttWidget::hideSettingKey() const
{
    return m_tableView->accessibleName() + QStringLiteral("/ganttHideNonWorking");
}

void GanttWidget::loadHideSetting()
{
    if (m_hideSettingLoaded || !m_tableView)
        return;
    const FormWindowInfo *form = formWindowInfo(m_tableView->getForm());
    // The flag is still unset here, so the next rebuild or show tries again once the table belongs
    // to a form.
    if (!form || columnSettingsSuppressed(form))
        return;
    m_hideSettingLoaded = true;
    const QString group = hideSettingGroup();
    const int value = NYX::readSettingsWithDefault(group, hideSettingKey(), QStringLiteral("0")).toInt();
    std::fprintf(stderr, ">>> Gantt: hide non-working time %d (%s)\n", value != 0 ? 1 : 0, qPrintable(group));
    std::fflush(stderr);
    m_hideNonWorking = value != 0;
    // Without the blocker, setChecked would run onHideToggled and write the value just read back
    // to the settings.
    const QSignalBlocker blocker(m_hideToggle);
    m_hideToggle->setChecked(m_hideNonWorking);
}

// Applies and stores the choice. It accepts a call that did not come from the button, and then
// brings the button in line without a second round of signals.
void GanttWidget::onHideToggled(bool hide)
{
    if (m_hideToggle->isChecked() != hide) {
        const QSignalBlocker blocker(m_hideToggle);
        m_hideToggle->setChecked(hide);
    }
    // The layout is redone only for a real change; the setting is stored in either case.
    if (m_hideNonWorking != hide) {
        m_hideNonWorking = hide;
        relayout();
    }
    if (m_tableView && formWindowInfo(m_tableView->getForm())) {
        NYX::writeSettingToIni(hideSettingGroup(), hideSettingKey(),
                               hide ? QStringLiteral("1") : QStringLiteral("0"));
        // From now on the user's choice counts, and a later loadHideSetting must not replace it.
        m_hideSettingLoaded = true;
    }
}

void GanttWidget::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The scale depends on the viewport's width, so a new size needs a whole new layout.
    relayout();
}

void GanttWidget::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Follows the base call, since the shift is computed from the position after scrolling.
    pinItems();
}

void GanttWidget::showEvent(QShowEvent *event)
{
    // Second chance to load the setting, for a table that had no form yet when the rows were read.
    // The layout is redone only if the loaded value differs from the one already drawn.
    QGraphicsView::showEvent(event);
    if (m_hideSettingLoaded)
        return;
    const bool before = m_hideNonWorking;
    loadHideSetting();
    if (m_hideNonWorking != before)
        relayout();
}
