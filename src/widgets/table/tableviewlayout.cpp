// The saved layout of a screen-array table: column widths, order and hidden flags (the header state),
// the header menu with its resets, and the sort arrow. The client never reorders rows: a header click
// stores the column and direction in the form's settings group and raises ON KEY F29 ("3028"), and the
// program sorts its array itself.

#include "widgets/table/tableview.h"

#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/settings/settingsini.h"
#include "core/text/textprefetch.h"
#include "core/text/utf8append.h"
#include "widgets/columns/columnsettings.h"
#include "widgets/context/dialogform.h"
#include "widgets/fields/label.h"
#include "widgets/formwindowinfo.h"
#include "widgets/table/contextmenu.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

namespace {

const char kTraceClass[] = "TableView";
const QLatin1String kSettingsLog("settings.log");
const QLatin1String kStateKey("/state");
const QLatin1String kColumnCountKey("/columnCount");
const QLatin1String kSignatureKey("/schemaSignature");
const QLatin1String kWidthKey("/columnWidth");
// The sort keys carry no table name, unlike the state, count, signature and width keys, so a
// settings group holds one sort.
const QLatin1String kSortIndicatorKey("sortIndicator");
const QLatin1String kSortIndexKey("sortLogicalIndex");
const QLatin1String kSortTimeKey("sortUpdatedAt");
const QLatin1String kContextSeparator("--");
const QLatin1String kAscending("ASC");
const QLatin1String kDescending("DESC");
// The key code of F29, the program's sort request.
const QLatin1String kSortKeyCode("3028");
constexpr int kWidthSaveDelayMs = 400;
// Room for the signature text of a wide table.
constexpr qsizetype kSignatureReserve = 1024;
// Room behind the table name for a label name and "/columnWidth".
constexpr qsizetype kWidthKeyRoom = 128;
// More digits than a width of pixels ever has.
constexpr qsizetype kMaxWidthDigits = 6;

void settingsLog(const QString &line)
{
    static const QString logName(kSettingsLog);
    NYX::writeDiagnosticLog(logName, line);
}

// The form name inside a group "<context>--<form>", else empty.
QString legacyGroup(const QString &group)
{
    // The last separator counts: "a--b--orders" gives "orders".
    const qsizetype at = group.lastIndexOf(kContextSeparator);
    return at < 0 ? QString() : group.mid(at + kContextSeparator.size());
}

// An empty result stands for "no label"; callers skip such columns, since widths and visibility
// are stored under the label's name.
QString labelName(const Label *label)
{
    return label ? label->objectName() : QString();
}

// A stored width: the digits this view writes are read directly, anything else as QString::toInt reads it.
int storedWidth(const QString &text)
{
    // Six digits at most reach the loop below, so the result stays within 999999 and cannot
    // overflow.
    if (text.isEmpty() || text.size() > kMaxWidthDigits)
        return text.toInt();
    int width = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return text.toInt();
        // "120" runs through 1, 12 and 120.
        width = width * 10 + (c.unicode() - u'0');
    }
    return width;
}

} // namespace

// Creates the timer that updateSectionWidth() and resetSettings() use without a check, so it has
// to run before either of them. The saving slots may be connected this early because they do
// nothing until restorePersistentSettings() sets m_layoutReady.
void TableView::setUpLayoutPersistence()
{
    m_widthSaveTimer = new QTimer(this);
    // Every start() begins the delay again, so dragging a column edge leads to one write after the
    // last movement, not one for each pixel.
    m_widthSaveTimer->setSingleShot(true);
    m_widthSaveTimer->setInterval(kWidthSaveDelayMs);
    connect(m_widthSaveTimer, &QTimer::timeout, this, &TableView::flushColumnWidths);
    QHeaderView *header = horizontalHeader();
    connect(header, &QHeaderView::sortIndicatorChanged, this, &TableView::saveSortOrder);
    connect(header, &QHeaderView::sectionResized, this, &TableView::updateSectionWidth);
    connect(header, &QHeaderView::sectionMoved, this, &TableView::saveNewSectionOrder);
    header->installEventFilter(this);
    viewport()->installEventFilter(this);
}

QString TableView::settingsGroup() const
{
    return tableSettingsGroup(formWindowInfo(getForm()));
}

QString TableView::schemaSignature() const
{
    const TableModel *tm = tableModel();
    return schemaSignature(tm ? columnLabelNames(tm) : QStringList());
}

QString TableView::schemaSignature(const QStringList &labels) const
{
    // MD5 of "<table>|<columns>|<name or label>|...", built in one buffer.
    const TableModel *tm = tableModel();
    const int columns = tm ? tm->columnCount() : 0;
    QByteArray text;
    text.reserve(kSignatureReserve);
    NYX::appendUtf8(text, m_tableName);
    text.append('|').append(QByteArray::number(columns));
    // Read in place: no reference count of a name is touched.
    const QStringList &names = tm->columnNames();
    const qsizetype named = names.size();
    for (int col = 0; col < columns; ++col) {
        // The separator is written for a column without any name too, so that positions stay
        // distinct. A table "orders" with the names "id" and "" and the second label "lb2" gives
        // "orders|2|id|lb2"; without that label it gives "orders|2|id|".
        text.append('|');
        if (col < named && !names.at(col).isEmpty())
            NYX::appendUtf8(text, names.at(col));
        else if (col < labels.size())
            NYX::appendUtf8(text, labels.at(col));
    }
    // The result is compared with signatures stored by earlier runs. Any change to how the text is
    // built makes those differ, and the saved header states are then ignored.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// Returns exactly one entry per column, padded with empty names or cut.
// restorePersistentSettings() relies on this when it indexes the list by column without a range
// check.
QStringList TableView::columnLabelNames(const TableModel *tm)
{
    QStringList names = tm->headerLabelNames();
    const int columns = tm->columnCount();
    if (names.size() != columns)
        names.resize(columns);
    return names;
}

// Applies the stored layout once per view, in a fixed order: header state, widths by name, stretch
// column, sort arrow. Each later step overrides what the state brought along. A call that comes
// before form and model exist returns without setting m_layoutRestored, so a later call can still
// do the work.
void TableView::restorePersistentSettings()
{
    NYX::traceFunction(kTraceClass, "restorePersistentSettings", "");
    TableModel *tm = tableModel();
    const FormWindowInfo *form = formWindowInfo(getForm());
    if (m_layoutRestored || !form || !tm)
        return;
    // The signature reads every column name and the widths every label name: they are fetched while the
    // store is read.
    NYX::prefetchTexts(tm->columnNames());
    NYX::prefetchTexts(tm->headerLabelNames());
    // Keeps updateSectionWidth(), saveNewSectionOrder() and saveSortOrder() from storing the
    // restored values as if the user had made them.
    m_layoutRestoring = true;
    QHeaderView *header = horizontalHeader();
    const bool wasBlocked = header->blockSignals(true);

    const QString group = tableSettingsGroup(form);
    const int actualCount = tm->columnCount();
    QByteArray state;
    // One read brings all text values of the group and, separately, the header state as bytes; the
    // steps below look things up in this copy.
    const QHash<QString, QString> stored = NYX::readSettingsGroup(group, m_tableName + kStateKey, &state);
    const QString savedCount = stored.value(m_tableName + kColumnCountKey);
    const QString savedSignature = stored.value(m_tableName + kSignatureKey);
    // The Label names of the columns, asked once: every step below needs them.
    const QStringList labels = columnLabelNames(tm);

    if (!state.isEmpty()) {
        // A state that lacks the count or the signature is applied unchecked.
        const bool bothKnown = !savedCount.isEmpty() && !savedSignature.isEmpty();
        // Only a state saved with both keys is checked against the columns built now.
        const QString actualSignature = bothKnown ? schemaSignature(labels) : QString();
        // The state is skipped, not deleted. Widths and sort are still restored below, since they
        // do not depend on the column positions inside the state.
        if (bothKnown && (savedCount.toInt() != actualCount || savedSignature != actualSignature)) {
            settingsLog(QStringLiteral("TABLE state-ignored group=%1 table=%2 savedColumns=%3 actualColumns=%4 "
                                       "savedSig=%5 actualSig=%6")
                            .arg(group, m_tableName, savedCount, QString::number(actualCount), savedSignature,
                                 actualSignature));
        } else {
            // restoreState() overwrites the hidden flags, so the ones the form set up are noted
            // first.
            QList<bool> hidden;
            for (int i = 0; i < header->count(); ++i)
                hidden.append(header->isSectionHidden(i));
            header->restoreState(state);
            // The visibility keys usually live in this very group, which is read already.
            const ColumnSettings columns = visibilityGroup(form) == group ? ColumnSettings{stored, {}}
                                                                          : loadColumnSettings(form);
            const int limit = qMin(int(hidden.size()), header->count());
            for (int i = 0; i < limit; ++i) {
                const QString label = i < labels.size() ? labels.at(i) : labelName(tm->headerLabel(i));
                // The form's own flag returns where the state changed it and no visibility is
                // stored for the column. Example: the form hides a column that the saved state
                // shows. With nothing stored (-1) it is hidden again; with a stored 0 it stays as
                // the state left it.
                if (label.isEmpty() || header->isSectionHidden(i) == hidden.at(i) ||
                    columns.hideColumn(m_tableName, label, -1) >= 0)
                    continue;
                setColumnHidden(i, hidden.at(i));
            }
        }
    }

    // Widths stored by column name win over those inside the state.
    // "<table>/<label>/columnWidth", built in one buffer that keeps its room from column to column.
    QString widthKey = m_tableName + QLatin1Char('/');
    const qsizetype prefixLength = widthKey.size();
    widthKey.reserve(prefixLength + kWidthKeyRoom);
    for (int col = 0; col < actualCount; ++col) {
        const QString &label = labels.at(col);
        if (label.isEmpty())
            continue;
        // Cuts the key back to "<table>/" before the next label is appended.
        widthKey.truncate(prefixLength);
        widthKey.append(label).append(kWidthKey);
        const int width = storedWidth(stored.value(widthKey));
        // A stored 0, as written by resetSettings(), counts as no width and leaves the section as
        // it is.
        if (width > 0 && width != header->sectionSize(col))
            header->resizeSection(col, width);
    }
    // Has to follow restoreState(), which brings its own resize modes, and the widths, because the
    // size of a stretched section is then the header's to decide.
    if (m_stretchColumn >= 0 && m_stretchColumn < header->count())
        header->setSectionResizeMode(m_stretchColumn, QHeaderView::Stretch);

    // In input mode no sort is restored, and the arrow is left untouched.
    if (!tm->inputMode()) {
        QString indicator = stored.value(kSortIndicatorKey);
        QString index = stored.value(kSortIndexKey);
        // Values missing from the group are looked for under the bare form name. A group without
        // the separator has no such second place.
        const QString legacy = legacyGroup(group);
        if (indicator.isEmpty() && !legacy.isEmpty())
            indicator = NYX::readSettingsFromIni(legacy, kSortIndicatorKey);
        if (index.isEmpty() && !legacy.isEmpty())
            index = NYX::readSettingsFromIni(legacy, kSortIndexKey);
        // A missing index reads as 0. That does no harm, because an empty indicator shows no arrow
        // whatever the index is.
        applySortRestore(index.toInt(), indicator, group, true);
    }

    // Released only after the sort restore, since applySortRestore() uses the blocked state to
    // tell whether it must detach the slot.
    header->blockSignals(wasBlocked);
    m_layoutReady = true;
    m_layoutRestoring = false;
    m_layoutRestored = true;
}

// Looks in the same two places as the layout restore, the current group first and then the bare
// form name, but reads the store itself. It therefore also works for a restoreSortOrder() that
// runs on its own.
QString TableView::savedSortIndicator() const
{
    const QString group = settingsGroup();
    QString value = NYX::readSettingsWithDefault(group, kSortIndicatorKey, QString());
    const QString legacy = legacyGroup(group);
    if (value.isEmpty() && !legacy.isEmpty())
        value = NYX::readSettingsFromIni(legacy, kSortIndicatorKey);
    return value;
}

// Column 0 and "nothing stored" both come back as 0; savedSortIndicator() has to be asked to tell
// them apart.
int TableView::savedSortColumn() const
{
    const QString group = settingsGroup();
    QString value = NYX::readSettingsWithDefault(group, kSortIndexKey, QString());
    const QString legacy = legacyGroup(group);
    if (value.isEmpty() && !legacy.isEmpty())
        value = NYX::readSettingsFromIni(legacy, kSortIndexKey);
    return value.toInt();
}

// Restores the sort alone, without the rest of the layout; applySortRestore() also calls it for
// its delayed second attempt. Without form information it passes no direction, which clears the
// arrow.
void TableView::restoreSortOrder()
{
    NYX::traceFunction(kTraceClass, "restoreSortOrder", "");
    const bool withForm = formWindowInfo(getForm()) != nullptr;
    applySortRestore(withForm ? savedSortColumn() : 0, withForm ? savedSortIndicator() : QString(),
                     settingsGroup(), withForm);
}

// Shows the stored sort if its column exists and clears the arrow otherwise. Nothing is written to
// the settings here, so a dropped sort remains stored and can apply again once the table has
// enough columns.
void TableView::applySortRestore(int index, const QString &storedIndicator, const QString &group,
                                 bool withForm)
{
    QHeaderView *header = horizontalHeader();
    // The restore itself is neither stored nor sent. During the layout restore the header's signals are
    // held back already, and the connection can stay.
    const bool detach = !header->signalsBlocked();
    if (detach)
        disconnect(header, &QHeaderView::sortIndicatorChanged, this, &TableView::saveSortOrder);
    QString indicator = storedIndicator;
    const int sections = header->count();
    // The index must lie in 0 to sections - 1: with five columns, 4 is applied and 5 is dropped.
    if ((withForm && index < 0) || index >= sections) {
        // A header without sections may just not be filled yet, so the restore is tried again from
        // the event loop. The flag stops this from repeating: if there are still no columns then,
        // the sort is dropped.
        if (sections == 0 && !indicator.isEmpty() && !m_sortRestoreDeferred) {
            m_sortRestoreDeferred = true;
            settingsLog(QStringLiteral("SORT restore deferred group=%1 table=%2 idx=%3 ind=%4 (no columns yet)")
                            .arg(group, m_tableName, QString::number(index), indicator));
            QPointer<TableView> guard(this);
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->restoreSortOrder();
            });
            // This early return must reconnect as well, or later header clicks would neither be
            // stored nor reach the program.
            if (detach)
                connect(header, &QHeaderView::sortIndicatorChanged, this, &TableView::saveSortOrder);
            return;
        }
        settingsLog(QStringLiteral("SORT restore dropped group=%1 table=%2 idx=%3 ind=%4 columns=%5")
                        .arg(group, m_tableName, QString::number(index), indicator, QString::number(sections)));
        // The emptied direction leads to the last branch below, which shows no arrow.
        indicator.clear();
    } else {
        settingsLog(QStringLiteral("SORT restore apply group=%1 table=%2 idx=%3 ind=%4 columns=%5")
                        .arg(group, m_tableName, QString::number(index), indicator, QString::number(sections)));
    }

    // The match is exact: any text other than "ASC" or "DESC" means no arrow, for which Qt uses
    // section -1.
    if (indicator == kAscending)
        showSortIndicator(index, Qt::AscendingOrder);
    else if (indicator == kDescending)
        showSortIndicator(index, Qt::DescendingOrder);
    else
        showSortIndicator(-1, Qt::AscendingOrder);
    if (detach)
        connect(header, &QHeaderView::sortIndicatorChanged, this, &TableView::saveSortOrder);
}

void TableView::showSortIndicator(int section, Qt::SortOrder order)
{
    // Remembered so that saveSortOrder() can put this arrow back when a click is refused.
    m_shownSortSection = section;
    m_shownSortOrder = order;
    // Only the arrow: with the header's signals held back the view asks the proxy for no sort (which it
    // would refuse anyway), and nothing is stored or sent.
    QHeaderView *header = horizontalHeader();
    const bool wasBlocked = header->blockSignals(true);
    header->setSortIndicator(section, order);
    header->blockSignals(wasBlocked);
    header->viewport()->update();
}

// Records a width only when the user can have chosen it: not during a restore or reset, not for
// the stretched column, whose width follows the window, and not in a disabled table. A column
// without a label is left out because the storage key needs the label's name.
void TableView::updateSectionWidth(int logicalIndex, int oldSize, int newSize)
{
    Q_UNUSED(oldSize)
    if (!m_layoutReady || m_layoutRestoring || logicalIndex < 0 || logicalIndex == m_stretchColumn ||
        !getColumnLabel(logicalIndex) || !isEnabled())
        return;
    // Keyed by logical column, so a newer width replaces the older one: 80, 95 and 110 for one
    // column leave only 110 to be written.
    m_pendingWidths.insert(logicalIndex, newSize);
    m_widthSaveTimer->start();
}

// Runs from the timer, from a mouse release in the header and when the table is hidden. With
// nothing pending it does no more than stop the timer, so extra calls cost little.
void TableView::flushColumnWidths()
{
    if (m_widthSaveTimer)
        m_widthSaveTimer->stop();
    if (m_pendingWidths.isEmpty())
        return;
    // The list is emptied before anything else happens. If form or model are gone, the widths are
    // dropped and not kept for a later attempt.
    const QMap<int, int> pending = std::exchange(m_pendingWidths, {});
    if (!formWindowInfo(getForm()) || !tableModel())
        return;
    const QString group = settingsGroup();
    QVariantHash keys;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const Label *label = getColumnLabel(it.key());
        if (!label)
            continue;
        keys.insert(m_tableName + QLatin1Char('/') + label->objectName() + kWidthKey, QString::number(it.value()));
        settingsLog(QStringLiteral("TABLE width-save group=%1 table=%2 column=%3 logical=%4 width=%5")
                        .arg(group, m_tableName, label->objectName(), QString::number(it.key()),
                             QString::number(it.value())));
    }
    // All columns go out in one write instead of one per column.
    NYX::writeSettingsGroup(group, keys);
}

// Stores the state together with the column count and the signature. restorePersistentSettings()
// can check a state only when both are there, so the three belong in one write.
void TableView::saveHeaderState()
{
    const TableModel *tm = tableModel();
    if (!tm)
        return;
    const QByteArray state = horizontalHeader()->saveState();
    NYX::writeSettingsGroup(settingsGroup(), {{m_tableName + kStateKey, state},
                                              {m_tableName + kColumnCountKey, QString::number(tm->columnCount())},
                                              {m_tableName + kSignatureKey, schemaSignature()}});
}

// The signal's arguments are not needed, because the whole header state is saved rather than the
// single move. In input mode the order is not stored.
void TableView::saveNewSectionOrder(int, int, int)
{
    const TableModel *tm = tableModel();
    if (!m_layoutReady || m_layoutRestoring || !formWindowInfo(getForm()) || !tm || tm->inputMode())
        return;
    saveHeaderState();
    settingsLog(QStringLiteral("TABLE state-save group=%1 table=%2 bytes=%3")
                    .arg(settingsGroup(), m_tableName, QString::number(horizontalHeader()->saveState().size())));
}

void TableView::writeSortSettings(int logicalIndex, const QString &order)
{
    NYX::writeSettingsGroup(settingsGroup(),
                            {{kSortIndicatorKey, order},
                             {kSortIndexKey, QString::number(logicalIndex)},
                             {kSortTimeKey, QString::number(QDateTime::currentMSecsSinceEpoch())}});
}

// When the signal arrives the header has already changed its arrow. Every path that refuses the
// click must therefore call putArrowBack() before it returns, or the arrow would show an order the
// rows do not have.
void TableView::saveSortOrder(int logicalIndex, Qt::SortOrder order)
{
    // The arrow shows what the program was asked for; a click that asks nothing puts it back.
    const auto putArrowBack = [this] {
        QHeaderView *header = horizontalHeader();
        // Without the block, setting the arrow would emit sortIndicatorChanged and run this slot
        // again.
        const bool wasBlocked = header->blockSignals(true);
        header->setSortIndicator(m_shownSortSection, m_shownSortOrder);
        header->blockSignals(wasBlocked);
    };
    if (!m_layoutReady || m_layoutRestoring) {
        putArrowBack();
        return;
    }
    const DialogForm *dialog = dialogForm();
    if (!dialog || dialog->isSortAllowed()) {
        std::fputs(">>> saveSortOrder: no ON KEY F29 in this dialog -> ignoring header sort\n", stderr);
        std::fflush(stderr);
        putArrowBack();
        return;
    }
    const FormWindowInfo *form = formWindowInfo(getForm());
    // A sort needs a visible, enabled table, as a click on one would have; other changes of the
    // arrow are not passed on to the program.
    if (!isEnabled() || !isVisible() || !form) {
        putArrowBack();
        return;
    }
    const QString orderText = order == Qt::AscendingOrder ? kAscending : kDescending;
    const QString group = settingsGroup();
    // Column and direction must be stored before the key event is emitted at the end, since the
    // program reads them when it handles the key.
    writeSortSettings(logicalIndex, orderText);
    // From here on this is the arrow that a later refused click returns to.
    m_shownSortSection = logicalIndex;
    m_shownSortOrder = order;
    settingsLog(QStringLiteral("TABLE sort-save group=%1 table=%2 logical=%3 order=%4")
                    .arg(group, m_tableName, QString::number(logicalIndex), orderText));
    const QString formName = legacyGroup(group);
    std::fprintf(stderr, ">>> saveSortOrder: SAVES to group='%s' AND formName='%s' col=%d order=%s\n",
                 group.toUtf8().constData(), formName.isEmpty() ? "N/A" : formName.toUtf8().constData(),
                 logicalIndex, orderText.toUtf8().constData());
    std::fflush(stderr);
    Fgl::Event event;
    event.type = Fgl::OnKey;
    event.attribute = kSortKeyCode;
    Q_EMIT fieldEvent(event);
}

void TableView::resetSort()
{
    if (QAbstractItemModel *m = model())
        m->sort(1, Qt::DescendingOrder);
}

bool TableView::headerEvent(QEvent *event)
{
    // Letting go of a column edge stores the widths at once instead of waiting for the timer. The
    // event is passed on, because the header still has to finish its own resize.
    if (event->type() == QEvent::MouseButtonRelease && !m_pendingWidths.isEmpty()) {
        flushColumnWidths();
        return false;
    }
    if (event->type() != QEvent::ContextMenu)
        return false;
    showHeaderMenu(QCursor::pos());
    event->accept();
    return true;
}

// Builds a menu with one checkable entry per named, labelled column and the two resets. popup()
// returns at once, so the menu and its actions must clean up after themselves.
void TableView::showHeaderMenu(const QPoint &globalPos)
{
    const TableModel *tm = tableModel();
    auto *menu = new ContextMenu(QString());
    auto *resetWidths = new QAction(tr("Reset column widths"), this);
    auto *resetAll = new QAction(tr("Reset table layout"), this);
    m_menuLabels.clear();
    const QString group = settingsGroup();
    const int names = tm ? tm->columnNameCount() : 0;
    for (int col = 0; col < names; ++col) {
        Label *label = getColumnLabel(col);
        // Added before the check that skips a column, null labels included, so that the position
        // in the list equals the column number. writeSettings() depends on that.
        m_menuLabels.append(label);
        if (getColumnName(col).isEmpty() || !label || label->hidden)
            continue;
        QAction *entry = menu->addAction(label->text());
        // The object name, not the visible text, is what writeSettings() uses to find the column,
        // so two columns may share a caption.
        entry->setObjectName(label->objectName());
        entry->setCheckable(true);
        entry->setChecked(!isColumnHidden(col));
        settingsLog(QStringLiteral("TABLE menu-restore group=%1 table=%2 column=%3 hidden=%4")
                        .arg(group, m_tableName, label->objectName(), isColumnHidden(col) ? "1" : "0"));
    }
    // The menu's signal also fires for the two reset actions. They have no object name, so
    // writeSettings() changes no column for them and merely saves the header state.
    connect(menu, &QMenu::triggered, this, &TableView::writeSettings);
    menu->addSeparator();
    connect(resetWidths, &QAction::triggered, this, &TableView::resetSettings);
    menu->addAction(resetWidths);
    menu->addSeparator();
    connect(resetAll, &QAction::triggered, this, &TableView::resetLayout);
    connect(resetAll, &QAction::triggered, menu, &QMenu::close);
    menu->addAction(resetAll);
    // The menu hides before the chosen action is triggered, so it must not be deleted directly
    // here.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The reset actions belong to the table, not to the menu. Without these connections two more
    // would stay behind each time the menu is opened.
    connect(menu, &QObject::destroyed, resetWidths, &QObject::deleteLater);
    connect(menu, &QObject::destroyed, resetAll, &QObject::deleteLater);
    menu->popup(globalPos);
}

void TableView::writeSettings(QAction *action)
{
    const FormWindowInfo *form = formWindowInfo(getForm());
    const QString group = settingsGroup();
    const QString chosen = action ? action->objectName() : QString();
    if (!chosen.isEmpty()) {
        for (int col = 0; col < m_menuLabels.size(); ++col) {
            const Label *label = m_menuLabels.at(col);
            if (!label || label->objectName() != chosen)
                continue;
            // The entry has already been toggled when the signal arrives, so checked means that
            // the column is to be shown.
            const bool show = action->isChecked();
            setColumnHidden(col, !show);
            // The stored value is the hidden flag: 0 for shown, 1 for hidden.
            saveTableHideColumn(form, m_tableName, chosen, show ? 0 : 1);
            settingsLog(QStringLiteral("TABLE visibility-save group=%1 table=%2 column=%3 hidden=%4")
                            .arg(group, m_tableName, chosen, show ? "0" : "1"));
            break;
        }
    }
    const TableModel *tm = tableModel();
    if (form && tm && !tm->inputMode()) {
        // Saved after the column was switched, so that the state holds the new visibility. The
        // separate visibility value above is written in input mode too, the state is not.
        saveHeaderState();
        settingsLog(QStringLiteral("TABLE state-save group=%1 table=%2 bytes=%3")
                        .arg(group, m_tableName, QString::number(horizontalHeader()->saveState().size())));
    }
}

void TableView::resetSettings()
{
    // Widths still waiting must go first, or the timer would write them over the reset ones.
    m_widthSaveTimer->stop();
    m_pendingWidths.clear();
    if (!formWindowInfo(getForm()) || !tableModel())
        return;
    const QString group = settingsGroup();
    const QHash<QString, QString> stored = NYX::readSettingsGroup(group);
    // Keeps the resizes below from being recorded as the user's widths. The earlier value is put
    // back afterwards instead of plain false, in case a caller had set the flag.
    const bool wasRestoring = std::exchange(m_layoutRestoring, true);
    QVariantHash keys;
    QHeaderView *header = horizontalHeader();
    for (int i = 0; i < header->count(); ++i) {
        // A column without a positive default width keeps its present size.
        const int width = m_columnDefaults.value(i).width;
        if (width > 0)
            header->resizeSection(i, width);
        const Label *label = getColumnLabel(i);
        const QString key = m_tableName + QLatin1Char('/') + labelName(label) + kWidthKey;
        // Only keys that exist are overwritten, with "0", which the restore reads as no stored
        // width.
        if (label && stored.contains(key))
            keys.insert(key, QStringLiteral("0"));
    }
    m_layoutRestoring = wasRestoring;
    NYX::writeSettingsGroup(group, keys);
    // A saved state contains the old widths as well and has to be replaced. Where none was stored,
    // none is created.
    if (stored.contains(m_tableName + kStateKey))
        saveHeaderState();
    settingsLog(QStringLiteral("TABLE width-reset group=%1 table=%2 stored=%3")
                    .arg(group, m_tableName, QString::number(keys.size())));
}

// Puts back column order and visibility here and leaves the widths and the saved state to
// resetSettings(). The sort is not touched.
void TableView::resetLayout()
{
    const FormWindowInfo *form = formWindowInfo(getForm());
    const TableModel *tm = tableModel();
    if (!form || !tm)
        return;
    const ColumnSettings columns = loadColumnSettings(form);
    const bool wasRestoring = std::exchange(m_layoutRestoring, true);
    QHeaderView *header = horizontalHeader();
    QVariantHash keys;
    for (int col = 0; col < header->count(); ++col) {
        // Working from the left, each step settles one position and does not disturb those before
        // it. With the columns shown as 2, 0, 1 the first step gives 0, 2, 1 and the second 0, 1,
        // 2.
        header->moveSection(header->visualIndex(col), col);
        const QString label = labelName(getColumnLabel(col));
        if (label.isEmpty())
            continue;
        const bool defaultHidden = m_columnDefaults.value(col).hidden;
        // -1 means that no visibility is stored; such a column keeps its present state and gets no
        // new key.
        const int stored = columns.hideColumn(m_tableName, label, -1);
        if (stored < 0)
            continue;
        setTableHideColumnValue(keys, m_tableName, label, -1);
        // Switched only when the stored choice differs from the default, for instance a stored 1
        // on a column that is shown by default.
        if ((stored > 0) != defaultHidden)
            setColumnHidden(col, defaultHidden);
    }
    m_layoutRestoring = wasRestoring;
    saveColumnSettings(form, keys);
    // Comes last, because it may save the header state, which must already contain the restored
    // order and visibility.
    resetSettings();
    settingsLog(QStringLiteral("TABLE layout-reset group=%1 table=%2").arg(settingsGroup(), m_tableName));
}

void TableView::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    // Stores widths whose delay has not run out yet, so that closing the window right after a
    // resize does not lose them.
    flushColumnWidths();
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader() && headerEvent(event))
        return true;
    if (watched == viewport() && viewportFilterEvent(event))
        return true;
    // Whatever the two handlers do not consume must still reach the base class, which has its own
    // use for filtered events.
    return QTableView::eventFilter(watched, event);
}
