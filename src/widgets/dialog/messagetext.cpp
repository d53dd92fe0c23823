/*
 * Escapes first and inserts the break tags afterwards, because the reverse order would escape
 * those tags too.
 */
#include "widgets/dialog/messagetext.h"

#include <QRegularExpression>

QString messageTextToHtml(const QString &text)
{
    // The two-character ending is tried first, so a CR LF pair gives one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QString html = text.toHtmlEscaped();
    html.replace(lineBreak, QStringLiteral("<br/>"));
    return html.trimmed();
}
