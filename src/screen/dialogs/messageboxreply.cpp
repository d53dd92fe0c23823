#include "screen/dialogs/messageboxreply.h"

#include <QXmlStreamWriter>

QString messageBoxReply(const QString &answer, int programId)
{
    QString reply;
    QXmlStreamWriter writer(&reply);
    writer.writeEmptyElement(QStringLiteral("TRIGGERED"));
    writer.writeAttribute(QStringLiteral("ID"), answer);
    writer.writeAttribute(QStringLiteral("ENVELOPEID"), QString::number(programId));
    writer.writeEndDocument();
    // The writer ends the document with a line break.
    return reply.trimmed();
}
