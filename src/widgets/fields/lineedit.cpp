/*
 * Takes text into a form field by key, paste, middle click and drop, and fits it to the server's
 * character set and byte limit before it is inserted. Pasted text is offered first to a table when
 * the field is its cell editor; if the table declines, the field cleans and cuts it, and leaves
 * the insertion to QLineEdit where cleaning changed nothing. Two separate states record change:
 * the touched flag follows every change of text, while m_editedSinceEntry follows editing only and
 * decides whether markup may select the contents. The byte limit is worked out on demand from the
 * CHAR length and the length of the server's value, so both must be set before input is measured.
 */
#include "widgets/fields/lineedit.h"

#include "core/log/functiontrace.h"
#include "core/serverinfo/clientfilenames.h"
#include "core/text/plainfilecopy.h"
#include "core/text/serverlocale.h"
#include "core/text/textcleaning.h"
#include "core/values/sqltypes.h"
#include "widgets/fields/cursortrace.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/stylerefresh.h"
#include "widgets/fields/touchedflag.h"
#include "widgets/fields/utf8limits.h"
#include "widgets/formwindowinfo.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

const char kTablePasteMethod[] = "pasteText";
const char kTablePasteSignature[] = "pasteText(QString)";
const char kFormDragSlot[] = "dragSuccess()";
const QLatin1String kFileScheme("file://");
// The cursor trace shows this much of the text on focus changes, and less on paints.
constexpr int kTraceTextChars = 40;
constexpr int kPaintTraceTextChars = 24;

// The screen-array table whose open cell editor the widget is: the editor lives in the table's viewport
// and the table takes pasted text for several cells.
QAbstractItemView *owningTable(const QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    auto *table = qobject_cast<QAbstractItemView *>(parent ? parent->parentWidget() : nullptr);
    if (!table || table->viewport() != parent || table->metaObject()->indexOfMethod(kTablePasteSignature) < 0)
        return nullptr;
    return table;
}

// The table a drag started in: the table itself, its viewport or a cell editor.
QWidget *dragSourceTable(QObject *source)
{
    for (QObject *object = source; object; object = object->parent()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(object))
            return view;
    }
    return nullptr;
}

// The search starts at the widget itself and returns the nearest ancestor that carries form window
// information.
QObject *formOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (formWindowInfo(w))
            return w;
    }
    return nullptr;
}

} // namespace

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    TouchedFlag::clear(this);
    // The form shows its own context menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);
    // textChanged also fires for setText, so values put in by the program mark the field as
    // touched; textEdited does not, which is why it serves for the user's edits. The default value
    // is excluded explicitly.
    connect(this, &QLineEdit::textChanged, this, &LineEdit::isTouched);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!isPuttingDefault(this))
            m_editedSinceEntry = true;
    });
}

void LineEdit::setSqlType(const QString &type)
{
    NYX::traceFunction(QStringLiteral("LineEdit"), QStringLiteral("setSqlType"),
                       QStringLiteral("QString sqlType"));
    m_sqlTypeCode = NYX::sqlTypeCode(type);
    // A range test on the type codes: every code from SmallInt to Decimal is aligned right like a
    // number, so the order of the codes matters here.
    if (m_sqlTypeCode >= NYX::SqlType::SmallInt && m_sqlTypeCode <= NYX::SqlType::Decimal)
        setAlignment(Qt::AlignRight);
    else
        setAlignment(Qt::AlignLeft | Qt::AlignJustify);
    m_previousSqlType = sqlType;
    sqlType = type;
    // The rules read the field's sqlType, so it must be assigned before this call, and the
    // validator can be remembered only after it.
    applyFieldTypeRules(this);
    m_validator = const_cast<QValidator *>(validator());
}

void LineEdit::setNoEntry(bool ro)
{
    // Without a focus policy neither Tab nor a click reaches the field; read-only then also stops
    // input that needs no focus.
    setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
    setReadOnly(ro);
    noEntry = ro;
}

int LineEdit::utf8ByteLimit() const
{
    if (m_charLengthLimit <= 0 || echoMode() == QLineEdit::Password || !NYX::serverUsesUtf8())
        return 0;
    // A CHAR length of 10 with a server value of 12 bytes gives a limit of 12, so a value that
    // came from the server is not already over the limit when it is edited.
    return qMax(m_charLengthLimit, m_serverValueLength);
}

void LineEdit::isTouched()
{
    TouchedFlag::mark(this);
}

// Text equal to what the field already shows asks for no move, nor does text arriving while the
// field lacks the focus.
void LineEdit::checkNext(QString text)
{
    if (text.size() >= maxLength() && hasFocus() && this->text() != text)
        Q_EMIT nextField();
}

void LineEdit::copyText()
{
    if (!hasSelectedText())
        selectAll();
    copy();
}

void LineEdit::markup()
{
    if (noEntry || !hasFocus() || m_editedSinceEntry)
        return;
    // Anchors the selection at the first character and extends it to the end, so the next typed
    // key replaces the whole text.
    setCursorPosition(0);
    end(true);
}

bool LineEdit::isFullAfterKey(bool overwrite) const
{
    const int byteLimit = utf8ByteLimit();
    const int position = cursorPosition();
    const QString text = this->text();
    const int maximum = maxLength();

    // Overwriting with a character after the cursor leaves the length as it is, so only the
    // position counts. With a maximum of 5, a key at position 4 fills the field; at position 3 of
    // a text of 4 characters the byte limit decides. With the cursor at the end the key adds a
    // character, and the insert rule below applies.
    if (overwrite && position < text.size()) {
        if (position + 1 < maximum)
            return position + 1 == text.size() && byteLimit > 0 && utf8Length(text) >= byteLimit;
        return true;
    }
    // The key is counted as one byte. With a maximum of 5 characters and a byte limit of 5, "äab"
    // has 3 characters but 4 bytes, so one more key fills the field by bytes though not by
    // characters.
    if (text.size() + 1 < maximum)
        return byteLimit > 0 && utf8Length(text) + 1 >= byteLimit;
    return true;
}

void LineEdit::overwriteKey(QKeyEvent *keyEvent)
{
    const int position = cursorPosition();
    const QString before = text();
    bool marked = false;
    // Selecting the next character makes the ordinary key handling replace it. A selection the
    // user already made is left alone and replaced as a whole, and at the end of the text nothing
    // gets selected, so the key simply appends.
    if (!hasSelectedText()) {
        cursorForward(true, 1);
        marked = hasSelectedText();
    }
    // The field's own handling, not sendEvent: the form filters the field's key events and would route
    // this one back here.
    keyPressEvent(keyEvent);
    // A key that changed nothing leaves the helper selection standing, with the cursor one further
    // on. From position 2 it would now be at 3; setting it back to 2 also removes the selection.
    if (marked && hasSelectedText() && text() == before)
        setCursorPosition(position);
}

void LineEdit::paste()
{
    paste(QClipboard::Clipboard);
}

void LineEdit::paste(QClipboard::Mode mode)
{
    if (isReadOnly() || pasteIntoTable(mode))
        return;
    const QString raw = QGuiApplication::clipboard()->text(mode);
    const QString cleaned = pasteableText(raw);
    // QLineEdit::paste reads only the ordinary clipboard, so text of the selection clipboard goes
    // through insert even when cleaning left it unchanged.
    if (mode == QClipboard::Clipboard && cleaned == raw) {
        QLineEdit::paste();
        return;
    }
    if (!cleaned.isEmpty()) {
        insert(cleaned);
        return;
    }
    // Nothing to insert: a clipboard of invisible characters still replaces the selection; a text that
    // found no room changes nothing.
    if (NYX::cleanTextForServer(raw, false, false).isEmpty() && hasSelectedText())
        del();
}

QString LineEdit::pasteableText(const QString &raw) const
{
    QString cleaned = NYX::cleanTextForServer(raw, false, false);
    const int byteLimit = utf8ByteLimit();
    if (byteLimit > 0) {
        // The selected text will be replaced, so its bytes count as free: with a limit of 10, a
        // text of 9 bytes and 3 of them selected, the room is 10 + 3 - 9 = 4 bytes.
        const int room = byteLimit + utf8Length(selectedText()) - utf8Length(text());
        cleaned = truncateToUtf8Bytes(cleaned, room);
    }
    return cleaned;
}

bool LineEdit::pasteIntoTable(QClipboard::Mode mode)
{
    if (isReadOnly())
        return false;
    QAbstractItemView *table = owningTable(this);
    if (!table)
        return false;
    bool taken = false;
    const QString text = QGuiApplication::clipboard()->text(mode);
    // The call has to be direct, because the table's answer is needed at once. It stays false
    // unless the table reports that it took the text, and the caller then pastes into the field
    // itself.
    if (!QMetaObject::invokeMethod(table, kTablePasteMethod, Qt::DirectConnection, Q_RETURN_ARG(bool, taken),
                                   Q_ARG(QString, text)))
        return false;
    return taken;
}

void LineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    reapplyStyle(this);
    traceCursor("focusIn");
}

void LineEdit::focusOutEvent(QFocusEvent *event)
{
    // Traced before and after, so that the log shows the selection both as the user left it and as
    // it is once the focus has gone.
    traceCursor("out-pre");
    QLineEdit::focusOutEvent(event);
    // A popup such as the context menu takes the focus only for a while; keeping the selection
    // lets its copy command act on the marked text.
    if (event->reason() != Qt::PopupFocusReason)
        deselect();
    reapplyStyle(this);
    traceCursor("focusOut");
}

void LineEdit::mousePressEvent(QMouseEvent *event)
{
    // A field without entry has no focus policy; a click must not hand it the focus anyway.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    reapplyStyle(this);
    QLineEdit::mousePressEvent(event);
}

void LineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A middle-click paste happens on release, on platforms with a selection clipboard. It is
    // caught here because the base class would insert the raw text.
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        if (pasteIntoTable(QClipboard::Selection)) {
            event->accept();
            return;
        }
        const QString raw = clipboard->text(QClipboard::Selection);
        if (!isReadOnly() && NYX::cleanTextForServer(raw, false, false) != raw) {
            // Drops the selection first, so that the cleaned text is inserted at the cursor and
            // does not replace what was marked.
            deselect();
            paste(QClipboard::Selection);
            event->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineEdit::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Ctrl+Shift+Insert also counts as a paste key, but it means the selection clipboard, so the
    // text to check must be read from there.
    const bool selectionKey = clipboard->supportsSelection() && event->key() == Qt::Key_Insert &&
                              event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier);
    const QClipboard::Mode mode = selectionKey ? QClipboard::Selection : QClipboard::Clipboard;
    if (!pasteIntoTable(mode)) {
        const QString raw = clipboard->text(mode);
        if (pasteableText(raw) == raw)
            QLineEdit::keyPressEvent(event);
        else
            paste(mode);
    }
    // Accepted even when nothing was inserted, so that the paste key does not travel on to a
    // parent widget.
    event->accept();
}

// Every drag is let in, whatever it carries; dropEvent decides what can be used.
void LineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void LineEdit::dropEvent(QDropEvent *event)
{
    // Must come before dropSuccess is emitted, or the form would miss the first drop. It also runs
    // for a read-only field, which then takes nothing and emits nothing.
    connectDropToForm(event->source());
    // A field without entry takes nothing, by drop no more than by typing.
    if (isReadOnly())
        return;

    const QMimeData *mime = event->mimeData();
    QString value;
    if (mime->hasUrls() && !mime->urls().isEmpty()) {
        const QUrl url = mime->urls().constFirst();
        QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        path.remove(kFileScheme);
        path = path.trimmed();
        // The file name is taken before the path goes through removeUmlauts, so the registration
        // pairs the converted path with the name as it was dropped.
        const QString fileName = QFileInfo(path).fileName();
        path = NYX::removeUmlauts(path);
        NYX::registerClientFileName(path, fileName);
        value = path;
    } else if (mime->hasText()) {
        value = mime->text();
    } else {
        return;
    }

    value = NYX::cleanTextForServer(value, echoMode() != QLineEdit::Password, false);
    value = limitToBytes(value, utf8ByteLimit());
    // Replaces the whole contents, wherever the drop landed. As setText is no edit by the user,
    // the field becomes touched if the text differs, but m_editedSinceEntry keeps its value.
    setText(value);
    event->acceptProposedAction();
    Q_EMIT dropSuccess();
}

void LineEdit::connectDropToForm(QObject *dragSource)
{
    QWidget *table = dragSourceTable(dragSource);
    QObject *form = table ? formOf(table) : nullptr;
    // The form is known only as a QObject, so its slot is looked up by name; a form without it is
    // not connected.
    if (!form || form->metaObject()->indexOfSlot(kFormDragSlot) < 0)
        return;
    // Unique, so that repeated drops from the same form still call its slot once per drop.
    connect(this, SIGNAL(dropSuccess()), form, SLOT(dragSuccess()), Qt::UniqueConnection);
}

void LineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!cursorTraceEnabled())
        return;
    const int start = selectionStart();
    const bool focus = hasFocus();
    // Paints are frequent, for instance with each blink of the cursor, so only a changed selection
    // start or focus is written. The start is -1 without a selection and the stored value begins
    // at -2, so the first traced paint is always written.
    if (start == tracedSelectionStart && focus == tracedFocus)
        return;
    tracedSelectionStart = start;
    tracedFocus = focus;
    writeLineEditCursorTrace("paint", this, name, kPaintTraceTextChars);
}

void LineEdit::traceCursor(const char *event) const
{
    writeLineEditCursorTrace(event, this, name, kTraceTextChars);
}
