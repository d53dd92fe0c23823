#include "widgets/fields/cursortrace.h"

#include <QLineEdit>

bool cursorTraceEnabled()
{
    static const bool enabled = !qEnvironmentVariableIsEmpty("NYX_CURSORTRACE");
    return enabled;
}

QString traceFieldText(const QObject *field, const QString &text, int maxChars)
{
    const auto *edit = qobject_cast<const QLineEdit *>(field);
    if (edit && edit->echoMode() != QLineEdit::Normal)
        return QStringLiteral("***(%1)").arg(text.size());
    return maxChars >= 0 ? text.left(maxChars) : text;
}
