#include "widgets/fields/textedit.h"

#include "core/log/functiontrace.h"
#include "core/settings/displaysettings.h"
#include "core/text/serverlocale.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/utf8limits.h"

TextEdit::TextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setProperty("touched", false);
    setWantTabs(false);
    setWantReturns(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setCursorWidth(NYX::cursorWidth());
    connect(this, &QTextEdit::textChanged, this, &TextEdit::checkLength);
    setEnabled(false);
}

void TextEdit::setSqlType(const QString &type)
{
    sqlType = type;
    applyFieldTypeRules(this);
}

void TextEdit::setNoEntry(bool ro)
{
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
    return qMax(n, m_serverValueLength);
}

void TextEdit::copyText()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        copy();
        return;
    }
    const QTextCursor previous = cursor;
    selectAll();
    copy();
    setTextCursor(previous);
}

void TextEdit::checkLength()
{
    const int byteLimit = utf8ByteLimit();
    const int charLimit = getLengthBySqlType(sqlType);
    const QString text = toPlainText();
    const bool tooLong =
        (charLimit > 0 && text.size() > charLimit) || (byteLimit > 0 && utf8Length(text) > byteLimit);
    if (tooLong)
        textCursor().deletePreviousChar();
}
