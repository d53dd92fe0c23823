/*
 * Keeps a multi-line field's text within its column's limits, however the text changes. The
 * textChanged signal runs checkLength, which measures the document and cuts the excess before the
 * cursor; insertFromMimeData also shortens pasted text beforehand. Both derive their limits from
 * sqlType and m_serverValueLength, so these have to be set before the text they are to admit. The
 * focus and mouse handlers let QTextEdit act first, then restyle the field and trace the cursor.
 */
#include "widgets/fields/textedit.h"

#include "core/log/functiontrace.h"
#include "core/settings/displaysettings.h"
#include "core/text/serverlocale.h"
#include "core/text/textcleaning.h"
#include "widgets/fields/cursortrace.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/stylerefresh.h"
#include "widgets/fields/touchedflag.h"
#include "widgets/fields/utf8limits.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QWheelEvent>

#include <memory>

namespace {

// One notch of a mouse wheel.
constexpr int kWheelStepAngle = 120;

} // namespace

TextEdit::TextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    TouchedFlag::clear(this);
    setWantTabs(false);
    setWantReturns(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setCursorWidth(NYX::cursorWidth());
    connect(this, &QTextEdit::textChanged, this, &TextEdit::checkLength);
    // A cut in checkLength emits textChanged again, so both slots run nested for the shortened
    // text before this one runs for the outer change. Marking twice changes nothing.
    connect(this, &QTextEdit::textChanged, this, [this] { TouchedFlag::mark(this); });
    // Wheel events arrive at the viewport, not at the field itself, and a disabled widget drops
    // them in its event(). A filter on the viewport sees them before that.
    viewport()->installEventFilter(this);
    setEnabled(false);
}

void TextEdit::setSqlType(const QString &type)
{
    sqlType = type;
    applyFieldTypeRules(this);
}

void TextEdit::setNoEntry(bool ro)
{
    // A no-entry field is also taken out of the tab order and cannot be focused by a click;
    // StrongFocus brings both back.
    setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
    setReadOnly(ro);
    noEntry = ro;
}

void TextEdit::setWantTabs(bool wt)
{
    NYX::traceFunction(QStringLiteral("TextEdit"), QStringLiteral("setWantTabs"), QStringLiteral("bool wt"));
    setTabChangesFocus(!wt);
    wantTabs = wt;
}

void TextEdit::setWantReturns(bool wr)
{
    NYX::traceFunction(QStringLiteral("TextEdit"), QStringLiteral("setWantReturns"),
                       QStringLiteral("bool wr"));
    wantReturns = wr;
}

int TextEdit::utf8ByteLimit() const
{
    const int n = getLengthBySqlType(sqlType);
    if (n <= 0 || !NYX::serverUsesUtf8())
        return 0;
    // With CHAR(10) and a server value of 14 bytes the limit is 14, so that value is not cut for
    // its bytes. The server length counts only when the type gives a positive length on a UTF-8
    // server.
    return qMax(n, m_serverValueLength);
}

void TextEdit::copyText()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        copy();
        return;
    }
    // QTextEdit::copy() takes only a selection, so the whole text is selected for a moment; this
    // copy of the cursor then restores the old position.
    const QTextCursor previous = cursor;
    selectAll();
    copy();
    setTextCursor(previous);
}

void TextEdit::checkLength()
{
    // With CHAR(5), the text "abcdefg" and the cursor after "d", begin moves from 4 to 2 and "cd"
    // is removed, which leaves "abefg".
    const int byteLimit = utf8ByteLimit();
    const int charLimit = getLengthBySqlType(sqlType);
    const QString text = toPlainText();
    qsizetype chars = text.size();
    qsizetype bytes = byteLimit > 0 ? utf8Length(text) : 0;
    const auto tooLong = [&] {
        return (charLimit > 0 && chars > charLimit) || (byteLimit > 0 && bytes > byteLimit);
    };
    if (!tooLong())
        return;

    // What deleting the character before the cursor until the text fits would remove (a selection goes
    // first, as the first deletion takes it), cut in one edit. The plain text has one character per
    // document position, so its indexes are cursor positions.
    QTextCursor cursor = textCursor();
    qsizetype begin = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    const auto drop = [&](qsizetype from, qsizetype to) {
        const QStringView removed = QStringView(text).sliced(from, to - from);
        chars -= removed.size();
        if (byteLimit > 0)
            bytes -= removed.toUtf8().size();
    };
    if (begin < end)
        drop(begin, end);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(begin);
    while (tooLong() && begin > 0) {
        // Steps by grapheme, so a letter with its combining accents or a surrogate pair goes as a
        // whole. The -1 for "no boundary" is taken as 0.
        const qsizetype previous = qMax<qsizetype>(0, characters.toPreviousBoundary());
        drop(previous, begin);
        begin = previous;
    }
    // The text is too long, but nothing stands before the cursor. Text after it is left alone.
    if (begin == end)
        return;
    cursor.setPosition(int(begin));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    // Emits textChanged and so enters checkLength again; that run ends because the text fits or
    // because the cursor has reached the start.
    cursor.removeSelectedText();
}

bool TextEdit::isFullAfterKey() const
{
    const int charLength = getLengthBySqlType(sqlType);
    const int byteLimit = utf8ByteLimit();
    const QString text = toPlainText();
    // Either limit is enough: "éa" has 2 characters but 3 bytes, so it fills a byte limit of 3.
    return (charLength > 0 && text.size() >= charLength) || (byteLimit > 0 && utf8Length(text) >= byteLimit);
}

bool TextEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A disabled field gets no wheel events of its own, but a long text must still be readable.
    if (watched == viewport() && event->type() == QEvent::Wheel && !isEnabled()) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = verticalScrollBar();
        if (!wheel->pixelDelta().isNull()) {
            bar->setValue(bar->value() - wheel->pixelDelta().y());
        } else {
            // Multiplying before dividing keeps part notches: with a single step of 20 and 3
            // lines, an angle of 120 moves the bar by 60 and one of 40 by 20.
            bar->setValue(bar->value() - bar->singleStep() * QApplication::wheelScrollLines() *
                                             wheel->angleDelta().y() / kWheelStepAngle);
        }
        return true;
    }
    return QTextEdit::eventFilter(watched, event);
}

void TextEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    reapplyStyle(this);
    writeTextEditCursorTrace("focusIn", this, name);
}

void TextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // A popup such as a context menu takes the focus only for a while, and its commands may need
    // the selection.
    if (event->reason() != Qt::PopupFocusReason) {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            cursor.clearSelection();
            // textCursor() returns a copy, so the cleared selection shows only once it is set
            // back.
            setTextCursor(cursor);
        }
    }
    reapplyStyle(this);
    writeTextEditCursorTrace("focusOut", this, name);
}

void TextEdit::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    reapplyStyle(this);
    writeTextEditCursorTrace("mousePress", this, name);
}

void TextEdit::keyPressEvent(QKeyEvent *event)
{
    NYX::traceFunction("TextEdit", "keyPressEvent", "QKeyEvent *event");
    QTextEdit::keyPressEvent(event);
}

void TextEdit::insertFromMimeData(const QMimeData *source)
{
    const std::unique_ptr<QMimeData> cleaned(NYX::cleanMimeText(source));
    // Without a cleaned copy the source is inserted as it is, and checkLength alone limits the
    // result.
    if (!cleaned) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const int byteLimit = utf8ByteLimit();
    if (byteLimit > 0) {
        // The paste replaces the selection, so its bytes count as room: a limit of 10 with 8 bytes
        // present, 3 of them selected, leaves 5. A negative room yields an empty text. The
        // character limit is left to checkLength.
        const int room =
            byteLimit + utf8Length(textCursor().selection().toPlainText()) - utf8Length(toPlainText());
        cleaned->setText(truncateToUtf8Bytes(cleaned->text(), room));
    }
    QTextEdit::insertFromMimeData(cleaned.get());
}
