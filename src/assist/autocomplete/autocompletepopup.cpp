/*
 * Shows a list of matching records under a line edit while the user types. An edit restarts a
 * pause timer; when it runs out, the trimmed text goes to the background client, and the answer
 * carrying the pending id fills the list. Keys come in through the key router, the event filter on
 * the field or the popup's own key handler, and a chosen row is written to the field and announced
 * by itemSelected. The pending id decides whether an answer still counts; the text the list was
 * fetched for decides whether Return may choose from it.
 */
#include "assist/autocomplete/autocompletepopup.h"

#include "assist/assistcontroller.h"
#include "assist/autocomplete/autocompletekeyrouter.h"
#include "core/log/traceswitches.h"
#include "protocol/background/backgroundclient.h"

#include <QApplication>
#include <QDebug>
#include <QFocusEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Raised before every request of any popup, so the first request carries 1.
int s_requestCounter = 0;

const QString kRequestType = QStringLiteral("autocomplete");
// The row's text joins display and secondary, so the parts are kept separately under these roles
// for chooseCurrent to read back.
constexpr int kIdRole = Qt::UserRole;
constexpr int kDisplayRole = Qt::UserRole + 1;
constexpr int kSecondaryRole = Qt::UserRole + 2;

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A missing member or one that is not a string, a number say, yields an empty text.
QString memberText(const QJsonObject &record, const char *name)
{
    const QJsonValue value = record.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

} // namespace

AutocompletePopup::AutocompletePopup(QWidget *parent)
    : QFrame(parent,
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // Never activated: the field keeps the keyboard (and typed keys their way through the form).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    // Made before the popup can be shown: showEvent and hideEvent use the router and the timer
    // without a null check.
    m_keyRouter = new AutocompleteKeyRouter(this);
    m_debounceTimer = new QTimer(this);
    // Single shot, and started anew by an edit: only a pause in typing leads to a request.
    m_debounceTimer->setSingleShot(true);
    connect(m_debounceTimer, &QTimer::timeout, this, &AutocompletePopup::onDebounceTimeout);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_label = new QLabel(this);
    m_label->hide();
    m_layout->addWidget(m_label);
    m_list = new QListWidget(this);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    m_layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this, &AutocompletePopup::onItemClicked);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &AutocompletePopup::onItemDoubleClicked);

    applyStyle();
    setMinimumWidth(minimumPopupWidth);
}

// Detaching hides the popup, and hideEvent still needs the timer and the router; these children
// are deleted only after this body has run.
AutocompletePopup::~AutocompletePopup()
{
    detachFromField();
}

void AutocompletePopup::applyStyle()
{
    // The multi-argument arg fills all places in one pass: %1 frame and label background, %2 list
    // background, %3 text, %4 borders, %5 hovered row, %6 selected row.
    setStyleSheet(
        QStringLiteral("AutocompletePopup {  background-color: %1;  border: 2px solid %4;  border-radius: "
                       "6px;}QListWidget {  background-color: %2;  color: %3;  border: none;  outline: "
                       "none;  border-radius: 4px;}QListWidget::item {  padding: 8px 12px;  "
                       "border-bottom: 1px solid %4;  background-color: %2;}QListWidget::item:last-child "
                       "{  border-bottom: none;}QListWidget::item:hover {  background-color: "
                       "%5;}QListWidget::item:selected {  background-color: %6;  color: #1a1a1a;}QLabel "
                       "{  color: %3;  padding: 6px 12px;  font-weight: bold;  background-color: %1;}")
            .arg(QStringLiteral("#333333"), QStringLiteral("#292828"), QStringLiteral("#f1f1f1"),
                 QStringLiteral("#585757"), QStringLiteral("#585757"), QStringLiteral("#c8a862")));
}

void AutocompletePopup::attachToField(QLineEdit *field, const QString &tableName,
                                      AssistController *screenHandler)
{
    // Undoes an earlier attachment first, so no signal is connected twice; with invalid parameters
    // the popup therefore ends up detached.
    detachFromField();
    if (!field || !screenHandler) {
        qWarning() << "AutocompletePopup::attachToField: Invalid parameters";
        return;
    }
    m_field = field;
    m_screenHandler = screenHandler;
    m_tableName = tableName;
    field->installEventFilter(this);
    // textEdited reports only edits by the user, so the setText in chooseCurrent does not start
    // another search.
    connect(field, &QLineEdit::textEdited, this, &AutocompletePopup::onTextChanged);
    // Every attached popup hears the answers to all requests; handleResponse picks out its own by
    // the id.
    connect(BackgroundClient::instance(), &BackgroundClient::responseReceived, this,
            &AutocompletePopup::handleResponse);
    qDebug() << "AutocompletePopup: Attached to field for table" << tableName;
}

QLineEdit *AutocompletePopup::field() const
{
    return m_field.data();
}

void AutocompletePopup::detachFromField()
{
    if (m_field) {
        m_field->removeEventFilter(this);
        // Cuts only the connections from the field to this popup; those the field has with other
        // objects stay.
        disconnect(m_field, nullptr, this, nullptr);
    }
    disconnect(BackgroundClient::instance(), nullptr, this, nullptr);
    // Must come before the members are cleared, so that an answer still under way finds no pending
    // id and cannot open the list again.
    dropPendingRequest();
    m_field = nullptr;
    m_screenHandler = nullptr;
    m_tableName.clear();
    m_shownForResults = false;
    hide();
}

void AutocompletePopup::onTextChanged(const QString &text)
{
    m_debounceTimer->stop();
    if (text.size() < minimumCharacters) {
        // Emptying the field leaves a list of results open; a text that is too short but not empty
        // closes it.
        if (m_shownForResults && text.isEmpty())
            return;
        m_shownForResults = false;
        hide();
        return;
    }
    m_shownForResults = false;
    // The same text with its list still open needs no second request. After a hide the same text
    // is asked for again.
    if (!(text == m_lastSearchText && isVisible()))
        m_debounceTimer->start(debounceMs);
}

void AutocompletePopup::onDebounceTimeout()
{
    if (!m_field)
        return;
    // Reads the field as it is now, not as it was at the last signal. Blanks at the ends do not
    // count: "  M " has one character here.
    const QString text = m_field->text().trimmed();
    if (text.size() < minimumCharacters) {
        hide();
        return;
    }
    m_lastSearchText = text;
    requestSuggestions(text);
}

void AutocompletePopup::requestSuggestions(const QString &text)
{
    if (!m_screenHandler || m_tableName.isEmpty()) {
        qWarning() << "AutocompletePopup: Cannot send request - not properly initialized";
        return;
    }
    // With the counter at 7 and the table "kunden" the id is "autocomplete_kunden_8". The counter
    // is shared by all popups, so two fields on the same table never wait for the same id.
    const QString requestId = QStringLiteral("autocomplete_%1_%2").arg(m_tableName).arg(++s_requestCounter);
    // The earlier request is answered for nobody now.
    dropPendingRequest();
    // Id and text are stored before the request goes out, so even an answer arriving during the
    // call would be recognised.
    m_pendingRequestId = requestId;
    m_pendingSearchText = text;
    const QString firma = m_screenHandler->firma();
    QJsonObject params;
    params.insert(QStringLiteral("table"), m_tableName);
    params.insert(QStringLiteral("search"), text);
    params.insert(QStringLiteral("limit"), maximumResults);
    // The controller's company id stands in when its firma is empty.
    params.insert(QStringLiteral("firma"), firma.isEmpty() ? m_screenHandler->companyId() : firma);
    params.insert(QStringLiteral("db"), m_screenHandler->database());
    BackgroundClient::instance()->request(m_screenHandler.object(), kRequestType, params, requestId);
    // What the user typed stays out of the log unless keys are traced.
    if (NYX::keyTraceEnabled())
        qDebug() << "AutocompletePopup: Sent request" << requestId << "for" << text << "in" << m_tableName;
    else
        qDebug() << "AutocompletePopup: Sent request" << requestId << "for" << text.size() << "characters in"
                 << m_tableName;
}

// An empty id means that nothing is awaited. Clearing it also makes handleResponse ignore an
// answer that can no longer be stopped.
void AutocompletePopup::dropPendingRequest()
{
    if (m_pendingRequestId.isEmpty())
        return;
    BackgroundClient::instance()->dropRequest(m_pendingRequestId);
    m_pendingRequestId.clear();
}

void AutocompletePopup::handleResponse(const QString &requestId, bool success, const QJsonObject &data,
                                       QObject *controller)
{
    // The second test matters when nothing is pending: an answer with an empty id would otherwise
    // equal the empty pending id.
    if (requestId != m_pendingRequestId || m_pendingRequestId.isEmpty())
        return;
    // An answer that names a controller must name this popup's; one without a controller is
    // accepted on its id alone.
    if (controller && controller != m_screenHandler.object())
        return;
    // Cleared before the answer is used, so a second answer with the same id is ignored.
    m_pendingRequestId.clear();
    m_listSearchText = m_pendingSearchText;
    if (!success) {
        qWarning() << "AutocompletePopup: Request failed";
        hide();
        return;
    }
    QJsonArray records;
    // "results" wins when both members are present; with neither, the empty array closes the list.
    if (data.contains(QStringLiteral("results")))
        records = data.value(QStringLiteral("results")).toArray();
    else if (data.contains(QStringLiteral("items")))
        records = data.value(QStringLiteral("items")).toArray();
    showRecords(records);
}

void AutocompletePopup::showRecords(const QJsonArray &records)
{
    m_list->clear();
    if (records.isEmpty()) {
        hide();
        return;
    }
    // The user may have left the field while the request was running; the list must not open over
    // another field's work.
    if (!m_field || !m_field->hasFocus())
        return;
    // The limit was sent with the request, but a longer answer is cut here as well.
    const qsizetype shown = qMin<qsizetype>(records.size(), maximumResults);
    for (qsizetype i = 0; i < shown; ++i) {
        const QJsonObject record = records.at(i).toObject();
        const QString id = memberText(record, "id");
        const QString display = memberText(record, "display");
        const QString secondary = memberText(record, "secondary");
        // Display "Meier" with secondary "4711" is shown as "Meier (4711)"; without a secondary
        // text just "Meier".
        auto *row = new QListWidgetItem(
            secondary.isEmpty() ? display : QStringLiteral("%1 (%2)").arg(display, secondary));
        row->setData(kIdRole, id);
        row->setData(kDisplayRole, display);
        row->setData(kSecondaryRole, secondary);
        m_list->addItem(row);
    }
    // The first row is preselected, so Return can take it without an arrow key.
    m_list->setCurrentRow(0);
    // The list is made as high as its rows together: three rows of 36 pixels give 108, plus
    // listExtraHeight.
    int height = 0;
    for (int row = 0; row < m_list->count(); ++row)
        height += m_list->sizeHintForRow(row);
    m_list->setFixedHeight(height + listExtraHeight);
    setMaximumHeight(QWIDGETSIZE_MAX);
    adjustSize();
    // Placed before show, so the list does not appear at its former position first.
    placeUnderField();
    m_shownForResults = true;
    show();
    raise();
}

// Puts the popup below the field, or above it when the space below is too small. On a screen area
// 1040 high, a field at y 1000 with height 24 gives 1024; a popup of 150 would end at 1174, so it
// moves to 1000 - 150 = 850. Without a screen at that point no correction is made.
void AutocompletePopup::placeUnderField()
{
    QPoint topLeft = m_field->mapToGlobal(QPoint(0, m_field->height()));
    const QSize wanted = sizeHint();
    if (const QScreen *screen = QGuiApplication::screenAt(topLeft)) {
        const QRect area = screen->availableGeometry();
        // Top plus height is used because QRect::bottom() lies one pixel short of the real edge.
        if (topLeft.y() + wanted.height() > area.top() + area.height())
            topLeft.setY(m_field->mapToGlobal(QPoint(0, 0)).y() - wanted.height());
        // Shifted left until it ends at the right edge: at x 1800 with width 300 on an area 1920
        // wide it moves to 1620.
        if (topLeft.x() + wanted.width() > area.left() + area.width())
            topLeft.setX(area.left() + area.width() - wanted.width());
    }
    move(topLeft);
    setMinimumWidth(qMax(m_field->width(), minimumFieldWidth));
}

// Writes the current row into the field, closes the list and gives the field the focus before
// telling the listeners. Without a current row or a field it only closes.
void AutocompletePopup::chooseCurrent()
{
    QListWidgetItem *current = m_list->currentItem();
    if (!current || !m_field) {
        hide();
        return;
    }
    // Copied out of the row first, because the code run by setText and the signals below may
    // change the list.
    AutocompleteItem item;
    item.id = current->data(kIdRole).toString();
    item.display = current->data(kDisplayRole).toString();
    item.secondary = current->data(kSecondaryRole).toString();
    item.tableName = m_tableName;
    const QString text = item.secondary.isEmpty() ? item.display : item.secondary;
    m_field->setText(text);
    m_lastSearchText = text;
    m_shownForResults = false;
    hide();
    // Tested again, because slots run by setText could have deleted the field.
    if (m_field) {
        m_field->activateWindow();
        m_field->setFocus(Qt::OtherFocusReason);
    }
    // Sent last, when the field already has its new text and the list is closed; the manager's
    // slot then ends the editing.
    Q_EMIT itemSelected(item);
    if (NYX::keyTraceEnabled())
        qDebug() << "AutocompletePopup: Selected" << item.display << "(" << item.id << ")";
    else
        qDebug() << "AutocompletePopup: Selected" << item.display.size() << "characters (" << item.id << ")";
}

// Keeps Return from choosing out of an outdated list: if the rows were fetched for "Mei" and the
// field now reads "Meier", this is false and the typed text stands.
bool AutocompletePopup::listFitsFieldText() const
{
    return m_field && m_field->text().trimmed() == m_listSearchText;
}

void AutocompletePopup::closeToField()
{
    m_shownForResults = false;
    hide();
    if (m_field) {
        m_field->activateWindow();
        m_field->setFocus(Qt::OtherFocusReason);
    }
}

// Stops at both ends instead of wrapping: Up on row 0 gives -1 and is ignored. With no current row
// (-1), Down selects row 0.
void AutocompletePopup::moveSelection(int step)
{
    const int row = m_list->currentRow() + step;
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}

void AutocompletePopup::onItemClicked(QListWidgetItem *)
{
    chooseCurrent();
}

void AutocompletePopup::onItemDoubleClicked(QListWidgetItem *)
{
    chooseCurrent();
}

// Handles keys that reach the popup itself instead of the field. Choosing keys act on the list;
// typed characters close it and are handed on to the field.
void AutocompletePopup::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        closeToField();
        event->accept();
        return;
    }
    if (key == Qt::Key_Tab) {
        closeToField();
        QFrame::keyPressEvent(event);
        return;
    }
    if (isReturn(key) && m_list->currentItem()) {
        if (listFitsFieldText()) {
            chooseCurrent();
            event->accept();
            return;
        }
        // The list is that of an earlier text: the key belongs to the field as typed.
        closeToField();
        // Closing the list and moving the focus runs other code, so the field may be gone by now.
        if (!m_field)
            return;
        QKeyEvent copy(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        // sendEvent delivers before it returns, so the copy may live on the stack. The list is
        // closed already, so fieldKeyPress lets the key through to the field.
        QCoreApplication::sendEvent(m_field, &copy);
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        moveSelection(key == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    // Only keys that carry text are passed on; a lone Shift, for example, goes to the base class
    // and leaves the list open.
    if (!event->text().isEmpty() && !isReturn(key) && m_field) {
        closeToField();
        QKeyEvent copy(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        QCoreApplication::sendEvent(m_field, &copy);
        return;
    }
    QFrame::keyPressEvent(event);
}

// Sees the field's key presses before the field does; true keeps the key from it, false lets it
// through.
bool AutocompletePopup::fieldKeyPress(QKeyEvent *key)
{
    const int code = key->key();
    if (NYX::keyTraceEnabled()) {
        std::fprintf(stderr, "DEBUG AutocompletePopup::eventFilter key=%d isVisible=%d listCount=%d\n", code,
                     isVisible() ? 1 : 0, m_list->count());
        std::fflush(stderr);
    }
    if (!isVisible())
        return false;
    // Tab closes the list but is not consumed, so the focus moves on as usual.
    if (code == Qt::Key_Tab) {
        m_shownForResults = false;
        hide();
        return false;
    }
    if (choosesInList(code)) {
        if (takesKey(code)) {
            chooseWithKey(code);
            return true;
        }
        if (isReturn(code) && m_list->currentItem()) {
            // Return over a list of an earlier text: the field keeps what was typed.
            m_shownForResults = false;
            hide();
        }
        return false;
    }
    // A typed character makes the list one of an earlier text: it goes, and the key lands in the field
    // (the new text asks again after the pause).
    if (!key->text().isEmpty()) {
        m_shownForResults = false;
        hide();
    }
    return false;
}

// Escape and the arrows belong to the list whenever it is visible, even when an arrow cannot move
// any further. Return does so only with a current row and a list that fits the field's text. The
// key router relies on the same answer.
bool AutocompletePopup::takesKey(int key) const
{
    if (!isVisible())
        return false;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return m_list->currentItem() && listFitsFieldText();
    default:
        return false;
    }
}

// Carries out a key without testing it: callers ask takesKey first, as an outdated list would
// otherwise be chosen from.
void AutocompletePopup::chooseWithKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        m_shownForResults = false;
        hide();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = key == Qt::Key_Up ? -1 : 1;
        if (NYX::keyTraceEnabled()) {
            std::fprintf(stderr, "DEBUG AutocompletePopup: Key_%s -> moveSelection(%d) currentRow=%d\n",
                         step < 0 ? "Up" : "Down", step, m_list->currentRow());
            std::fflush(stderr);
        }
        moveSelection(step);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        chooseCurrent();
        break;
    default:
        break;
    }
}

bool AutocompletePopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    if (event->type() == QEvent::KeyPress)
        return fieldKeyPress(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::FocusOut) {
        const QWidget *now = QApplication::focusWidget();
        // Focus moving to the popup or its list does not count as leaving the field.
        if (now != this && now != m_list) {
            // Neither a waiting search nor a late answer may open the list after the field was
            // left.
            m_debounceTimer->stop();
            dropPendingRequest();
            // The list belongs to a field with the focus: wherever the pointer is, it goes.
            QTimer::singleShot(focusLossHideMs, this, [this] {
                // Checked again after the delay, so a focus that has come back meanwhile keeps the
                // list open. With the popup as context the call lapses if the popup is destroyed
                // first.
                if (isVisible() && !(m_field && m_field->hasFocus())) {
                    m_shownForResults = false;
                    hide();
                }
            });
        }
    }
    return false;
}

void AutocompletePopup::showEvent(QShowEvent *event)
{
    applyStyle();
    // Armed at each show, which puts the router ahead of filters installed since the last time.
    m_keyRouter->arm();
    QFrame::showEvent(event);
}

void AutocompletePopup::hideEvent(QHideEvent *event)
{
    // A search still waiting ends with the list. A typed character closes the list before it
    // changes the text, so the timer started by the new text is not affected.
    m_debounceTimer->stop();
    m_keyRouter->disarm();
    QFrame::hideEvent(event);
}

// The cast gives null when the visible list is of another class.
AutocompletePopup *AutocompletePopup::visiblePopup()
{
    return qobject_cast<AutocompletePopup *>(SuggestionPopup::visiblePopup());
}

// The set of choosing keys is the one SuggestionPopup defines; the key router and fieldKeyPress
// both ask here.
bool AutocompletePopup::choosesInList(int key)
{
    return SuggestionPopup::choosesInList(key);
}
