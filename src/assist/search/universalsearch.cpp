/*
 * Runs the search popup: three lists of SearchItem are filtered into one row model, and choosing a
 * row emits a signal and hides the popup. The lists are filled separately from the rows, and a
 * change in them becomes visible with the next updateResults(), which showSearch() and each edit
 * of the search text call. Each row carries the data its signal needs, so activation works from
 * the model index alone. Header rows sit in the same model and are told apart by their item flags.
 * Keys and outside clicks arrive through an event filter on the whole application, which acts only
 * while the popup is visible.
 */
#include "assist/search/universalsearch.h"

#include "core/settings/recentrecordstore.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

UniversalSearch *s_instance = nullptr;

constexpr int kSearchFieldMinHeight = 40;
constexpr int kHeaderPointSize = 9;
constexpr int kHeaderWeight = 700;
const QString kToggleTheme = QStringLiteral("toggle_theme");

// Qt reports the main Return key and the Enter key of the keypad as different keys; both open an
// entry.
bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool matches(const QString &field, const QString &query)
{
    return field.contains(query, Qt::CaseInsensitive);
}

// Each kind is searched in its own fields. A recent record is also found by its table name, which
// is part of the subtitle, and a navigation entry by its menu group or program, even if the title
// does not contain the query. An empty query lets everything through.
bool isShown(const SearchItem &item, const QString &query)
{
    if (query.isEmpty())
        return true;
    switch (item.kind) {
    case SearchItemKind::Recent:
        return matches(item.title, query) || matches(item.subtitle, query) || matches(item.nrKennung, query);
    case SearchItemKind::Navigation:
        return matches(item.title, query) || matches(item.group, query) || matches(item.program, query);
    case SearchItemKind::Command:
        return matches(item.title, query);
    }
    return false;
}

QString kindSign(SearchItemKind kind)
{
    switch (kind) {
    case SearchItemKind::Recent:
        return QStringLiteral("\U0001F4C4 ");
    case SearchItemKind::Navigation:
        return QStringLiteral("\U0001F4C1 ");
    case SearchItemKind::Command:
        break;
    }
    return QStringLiteral("\u26A1 ");
}

} // namespace

// Builds the widgets and the fixed command list, but no result rows: the model stays empty until
// the first updateResults().
UniversalSearch::UniversalSearch(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFixedWidth(popupWidth);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *container = new QFrame(this);
    container->setObjectName(QStringLiteral("searchContainer"));
    outer->addWidget(container);
    auto *inner = new QVBoxLayout(container);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setSpacing(8);

    m_searchField = new QLineEdit(container);
    m_searchField->setPlaceholderText(tr("Search..."));
    m_searchField->setMinimumHeight(kSearchFieldMinHeight);
    m_searchField->installEventFilter(this);
    inner->addWidget(m_searchField);

    m_model = new QStandardItemModel(this);
    m_resultList = new QListView(container);
    m_resultList->setModel(m_model);
    m_resultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list never takes the keyboard focus, so typing goes on in the search field while
    // eventFilter() moves the current row.
    m_resultList->setFocusPolicy(Qt::NoFocus);
    m_resultList->setMinimumHeight(listMinimumHeight);
    m_resultList->setMaximumHeight(listMaximumHeight);
    m_resultList->installEventFilter(this);
    inner->addWidget(m_resultList);

    m_hintLabel = new QLabel(tr("\u2191\u2193 Navigate  \u21B5 Open  Esc Close"), container);
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->setAlignment(Qt::AlignCenter);
    inner->addWidget(m_hintLabel);

    connect(m_searchField, &QLineEdit::textChanged, this, &UniversalSearch::onSearchTextChanged);
    connect(m_resultList, &QListView::activated, this, &UniversalSearch::onItemActivated);
    connect(m_resultList, &QListView::clicked, this, &UniversalSearch::onItemClicked);
    // Using this as the context object ends the connection together with the popup.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    // Records stored on a protocol worker reach the list here, on the GUI thread.
    connect(RecentRecordStore::notifier(), &RecentRecordStore::recordsChanged, this,
            &UniversalSearch::loadRecentItems);

    // The selectors in the style sheet go by the object names set above, so a renamed widget loses
    // its look.
    applyStyle();
    SearchItem toggle;
    toggle.kind = SearchItemKind::Command;
    toggle.title = tr("Toggle Theme (Light/Dark)");
    toggle.action = kToggleTheme;
    m_commandItems.append(toggle);

    // The object built last becomes the instance. The destructor clears the pointer only if it
    // still means that object, so an older popup cannot unregister a newer one.
    s_instance = this;
    // Needed to see mouse presses outside the popup. Application filters run before those of a
    // single object, so a key consumed there does not come back through the search field's own
    // filter.
    qApp->installEventFilter(this);
}

UniversalSearch::~UniversalSearch()
{
    // Taken out first, so that no application event is filtered while the popup is being torn
    // down.
    qApp->removeEventFilter(this);
    if (s_instance == this)
        s_instance = nullptr;
}

UniversalSearch *UniversalSearch::instance()
{
    return s_instance;
}

// Reads the theme afresh on each call; showSearch() calls it, so a theme changed in the meantime
// takes effect at the next opening.
void UniversalSearch::applyStyle()
{
    const bool dark = themeIsDark();
    const QString background = dark ? QStringLiteral("#2b2b2b") : QStringLiteral("#ffffff");
    const QString border = dark ? QStringLiteral("#555555") : QStringLiteral("#cccccc");
    const QString field = dark ? QStringLiteral("#333333") : QStringLiteral("#f7f7f7");
    const QString text = dark ? QStringLiteral("#f1f1f1") : QStringLiteral("#000000");
    const QString accent = selectionBackgroundColor().name();
    const QString hover = dark ? QStringLiteral("#3d3d3d") : QStringLiteral("#e8e8e8");
    const QString hint = dark ? QStringLiteral("#888888") : QStringLiteral("#666666");
    setStyleSheet(
        QStringLiteral("UniversalSearch { background-color: %1; border: 1px solid %2; border-radius: 8px; }"
                       "#searchContainer { background-color: %1; border-radius: 8px; }"
                       "QLineEdit { background-color: %3; color: %4; border: 1px solid %2; "
                       "border-radius: 5px; padding: 8px 12px; font-size: 14px; }"
                       "QLineEdit:focus { border-color: %5; }"
                       "QListView { background-color: %1; color: %4; border: none; outline: none; }"
                       "QListView::item { padding: 8px 12px; border-radius: 4px; margin: 2px 0px; }"
                       "QListView::item:hover { background-color: %6; }"
                       "QListView::item:selected { background-color: %5; color: #000000; }"
                       "#hintLabel { color: %7; font-size: 11px; padding: 4px; }")
            .arg(background, border, field, text, accent, hover, hint));
}

void UniversalSearch::addRecentRecord(const QString &firma, const QString &userId, const QString &program,
                                      const QString &tableName, int seriell, const QString &id,
                                      const QString &text)
{
    // The store tells the popup (queued when this runs on a protocol worker).
    RecentRecordStore::addRecentRecord(firma, userId, program, tableName, seriell, id, text);
}

void UniversalSearch::setCompany(const QString &company)
{
    if (company == m_company)
        return;
    m_company = company;
    loadRecentItems();
}

// Rebuilds m_recentItems from the store and leaves the rows alone, which is why showSearch() calls
// it before updateResults(). The order of the store is kept.
void UniversalSearch::loadRecentItems()
{
    m_recentItems.clear();
    const QJsonArray records = RecentRecordStore::readRecords();
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const int seriell = record.value(QStringLiteral("seriell")).toInt();
        // Trimmed before the check, so isListable and the table name sent on activation both see
        // the name without padding. A missing "seriell" reads as 0.
        const QString table = record.value(QStringLiteral("tableName")).toString().trimmed();
        if (!RecentRecordStore::isListable(table, seriell))
            continue;
        SearchItem item;
        item.kind = SearchItemKind::Recent;
        item.nrKennung = record.value(QStringLiteral("id")).toString();
        item.title = record.value(QStringLiteral("text")).toString();
        // Id "4711" and table "kunde" give "4711 — kunde".
        item.subtitle = QStringLiteral("%1 \u2014 %2").arg(item.nrKennung, table);
        if (record.contains(QStringLiteral("module")))
            item.group = record.value(QStringLiteral("module")).toString();
        item.program = record.value(QStringLiteral("program")).toString();
        item.tableName = table;
        item.seriell = seriell;
        // A missing or unreadable timestamp gives an invalid QDateTime; the record is listed all
        // the same.
        item.timestamp =
            QDateTime::fromString(record.value(QStringLiteral("timestamp")).toString(), Qt::ISODate);
        m_recentItems.append(item);
    }
}

void UniversalSearch::addNavigationItem(const QString &program, const QString &title, const QString &group)
{
    // The program is the identity of an entry, compared with case. The first entry for a program
    // wins, and a later call with another title or group changes nothing.
    for (const SearchItem &item : std::as_const(m_navigationItems)) {
        if (item.program == program)
            return;
    }
    SearchItem item;
    item.kind = SearchItemKind::Navigation;
    item.program = program;
    item.title = title;
    item.group = group;
    m_navigationItems.append(item);
}

void UniversalSearch::clearNavigationItems()
{
    m_navigationItems.clear();
}

void UniversalSearch::appendHeaderRow(const QString &text)
{
    auto *header = new QStandardItem(text);
    // Neither enabled nor selectable: updateResults(), moveCurrent() and onItemActivated()
    // recognise a header by this and do not treat it as an entry.
    header->setFlags(Qt::NoItemFlags);
    QFont font = header->font();
    font.setBold(true);
    font.setWeight(QFont::Weight(kHeaderWeight));
    font.setPointSize(kHeaderPointSize);
    header->setFont(font);
    header->setForeground(QColor(themeIsDark() ? QStringLiteral("#888888") : QStringLiteral("#666666")));
    m_model->appendRow(header);
}

// Title "Meier", subtitle "4711 — kunde" and group "Verkauf" read "Meier  —  4711 — kunde
// [Verkauf]" after the sign of the kind. The text is for display only; activation reads the roles.
void UniversalSearch::appendItemRow(const SearchItem &item)
{
    QString text = item.title;
    if (!item.subtitle.isEmpty())
        text = QStringLiteral("%1  \u2014  %2").arg(item.title, item.subtitle);
    if (!item.group.isEmpty())
        text += QStringLiteral("  [%1]").arg(item.group);
    auto *row = new QStandardItem(kindSign(item.kind) + text);
    row->setData(int(item.kind), KindRole);
    row->setData(item.nrKennung, NrKennungRole);
    row->setData(item.program, ProgramRole);
    row->setData(item.action, ActionRole);
    row->setData(item.subtitle, SubtitleRole);
    row->setData(item.group, GroupRole);
    row->setData(item.tableName, TableNameRole);
    row->setData(item.seriell, SeriellRole);
    m_model->appendRow(row);
}

// Fills the model anew for a query. The limit of maximumShown counts entries over all lists
// together, in the order recent, navigation, commands: with 7 recent and 6 navigation matches, 7
// and 3 are shown and no command. Headers are not counted, so there can be up to 13 rows.
void UniversalSearch::updateResults(const QString &queryText)
{
    // This also drops the current index, so the first entry has to be made current again below.
    m_model->clear();
    const QString query = queryText.trimmed().toLower();
    int shown = 0;
    // QT_TR_NOOP only marks the headings for translation; the translation itself happens in tr()
    // when a header is added.
    const struct
    {
        const QList<SearchItem> *items;
        const char *header;
    } lists[] = {{&m_recentItems, QT_TR_NOOP("RECENT")},
                 {&m_navigationItems, QT_TR_NOOP("NAVIGATION")},
                 {&m_commandItems, QT_TR_NOOP("COMMANDS")}};
    for (const auto &list : lists) {
        bool headed = false;
        for (const SearchItem &item : *list.items) {
            if (shown >= maximumShown)
                break;
            if (!isShown(item, query))
                continue;
            // The header waits for the first match, so a list without matches, or one reached
            // after the limit, leaves no lone heading.
            if (!headed) {
                appendHeaderRow(tr(list.header));
                headed = true;
            }
            appendItemRow(item);
            ++shown;
        }
    }
    // Row 0 is a header whenever there are rows. Passing over it lets Return open the first match
    // at once. Without matches there is no current row.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const Qt::ItemFlags flags = m_model->item(row)->flags();
        if ((flags & Qt::ItemIsEnabled) && (flags & Qt::ItemIsSelectable)) {
            m_resultList->setCurrentIndex(m_model->index(row, 0));
            break;
        }
    }
    // Two rows give 2 * 36 + 50 = 122 pixels; ten would give 410 and are held at 400, so the
    // minimum never exceeds the maximum set in the constructor. This replaces the initial minimum
    // of 200.
    m_resultList->setMinimumHeight(
        qMin(rowHeight * m_model->rowCount() + listExtraHeight, listMaximumHeight));
    adjustSize();
}

void UniversalSearch::showSearch()
{
    applyStyle();
    loadRecentItems();
    m_searchField->clear();
    // Called explicitly because clearing an empty field emits no textChanged, and the reloaded
    // records would not reach the rows.
    updateResults(QString());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The middle across and a third of the way down: on a 1920 x 1080 screen at the origin,
        // the popup of width 500 goes to x = 710, y = 360.
        move(area.left() + (area.width() - width()) / 2, area.top() + area.height() / 3);
    }
    show();
    raise();
    activateWindow();
    // Put off to the next round of the event loop, so that showing and activating the window come
    // before the field asks for the focus.
    QTimer::singleShot(0, this, [this] {
        m_searchField->setFocus(Qt::OtherFocusReason);
        m_searchField->selectAll();
    });
}

void UniversalSearch::onSearchTextChanged(const QString &text)
{
    updateResults(text);
}

void UniversalSearch::onItemClicked(const QModelIndex &index)
{
    onItemActivated(index);
}

// Turns a row into the signal of its kind and then hides the popup. An invalid index or a header
// returns early, with no signal and the popup still open. Directly connected receivers run before
// the popup is hidden.
void UniversalSearch::onItemActivated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const Qt::ItemFlags flags = m_model->flags(index);
    if (!(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsSelectable))
        return;
    const auto kind = SearchItemKind(index.data(KindRole).toInt());
    const QString program = index.data(ProgramRole).toString();
    switch (kind) {
    case SearchItemKind::Recent: {
        const QString id = index.data(NrKennungRole).toString();
        const QString table = index.data(TableNameRole).toString();
        const int seriell = index.data(SeriellRole).toInt();
        qDebug() << "UniversalSearch: Opening recent record:" << id << "program:" << program
                 << "table:" << table << "seriell:" << seriell;
        Q_EMIT recentRecordSelected(program, table, seriell, id);
        break;
    }
    case SearchItemKind::Navigation:
        qDebug() << "UniversalSearch: Navigation to:" << program;
        Q_EMIT navigationRequested(program);
        break;
    case SearchItemKind::Command: {
        const QString action = index.data(ActionRole).toString();
        qDebug() << "UniversalSearch: Executing command:" << action;
        Q_EMIT commandRequested(action);
        break;
    }
    }
    hide();
}

// True means that there was a current row, not that something opened: on a header,
// onItemActivated() does nothing.
bool UniversalSearch::openCurrent()
{
    const QModelIndex current = m_resultList->currentIndex();
    if (!current.isValid())
        return false;
    onItemActivated(current);
    return true;
}

void UniversalSearch::moveCurrent(int step)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = m_resultList->currentIndex();
    int row = 0;
    if (!current.isValid())
        row = step > 0 ? 0 : rows - 1;
    else
        row = (current.row() + step + rows) % rows;
    // The view refuses a header as its current row; the selection model takes it (Up and Down pass
    // over the headers too).
    const QModelIndex index = m_model->index(row, 0);
    const bool selectable = m_model->flags(index) & Qt::ItemIsSelectable;
    // On a header the selection is cleared but the current index still moves there, so the next
    // key press continues from it.
    m_resultList->selectionModel()->setCurrentIndex(index, selectable ? QItemSelectionModel::ClearAndSelect
                                                                      : QItemSelectionModel::Clear);
}

// Serves keys that reach the popup itself, and the Up and Down presses that eventFilter() passes
// on from the search field.
void UniversalSearch::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        hide();
        return;
    }
    if (isReturn(key)) {
        openCurrent();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        moveCurrent(key == Qt::Key_Up ? -1 : 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool UniversalSearch::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of the whole application, so a hidden popup must let everything
    // pass.
    if (!isVisible())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        // Anywhere in the application: a press outside the popup closes it and still reaches its target.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Both sides are in screen coordinates, as the popup is a window of its own.
        if (!frameGeometry().contains(mouse->globalPosition().toPoint()))
            hide();
        return false;
    }
    if (type != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Not tied to the search field: while the popup is visible, Escape closes it wherever the
    // focus is in the application, and the focused widget does not get the key.
    if (key->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    if (watched == m_searchField) {
        // Without a current row Return is left to the field. On a header it is consumed but opens
        // nothing.
        if (isReturn(key->key()) && m_resultList->currentIndex().isValid()) {
            openCurrent();
            return true;
        }
        // Only these two keys are taken from the field; letters, Left and Right still edit the
        // text.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            keyPressEvent(key);
            return true;
        }
    }
    return false;
}

// Hides the popup when the focus has really left it. A null widget counts as outside, since Qt
// reports it when no widget of the application has the focus.
void UniversalSearch::onFocusChanged(QWidget *now)
{
    if (!isVisible() || (now && (now == this || isAncestorOf(now))))
        return;
    // The focus can be nowhere for a moment while it moves between widgets, so it is looked at
    // again after focusRecheckMs, and the popup stays if the focus is back inside. With this as
    // context, the check is dropped if the popup is destroyed first.
    QTimer::singleShot(focusRecheckMs, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        if (isVisible() && !m_searchField->hasFocus() && !(focus && (focus == this || isAncestorOf(focus))))
            hide();
    });
}
