#include "widgets/fields/lineedit.h"

#include "core/log/functiontrace.h"
#include "core/text/serverlocale.h"
#include "core/values/sqltypes.h"
#include "widgets/fields/fieldvalues.h"

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setProperty("touched", false);
    // The form shows its own context menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);
    connect(this, &QLineEdit::textChanged, this, &LineEdit::isTouched);
}

void LineEdit::setSqlType(const QString &type)
{
    NYX::traceFunction(QStringLiteral("LineEdit"), QStringLiteral("setSqlType"),
                       QStringLiteral("QString sqlType"));
    m_sqlTypeCode = NYX::sqlTypeCode(type);
    if (m_sqlTypeCode >= NYX::SqlType::SmallInt && m_sqlTypeCode <= NYX::SqlType::Decimal)
        setAlignment(Qt::AlignRight);
    else
        setAlignment(Qt::AlignLeft | Qt::AlignJustify);
    m_previousSqlType = sqlType;
    sqlType = type;
    applyFieldTypeRules(this);
    m_validator = const_cast<QValidator *>(validator());
}

void LineEdit::setNoEntry(bool ro)
{
    setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
    setReadOnly(ro);
    noEntry = ro;
}

int LineEdit::utf8ByteLimit() const
{
    if (m_charLengthLimit <= 0 || echoMode() == QLineEdit::Password || !NYX::serverUsesUtf8())
        return 0;
    return qMax(m_charLengthLimit, m_serverValueLength);
}

void LineEdit::isTouched()
{
    setProperty("touched", true);
}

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
