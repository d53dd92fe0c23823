#include "widgets/context/execreply.h"

#include <QXmlStreamWriter>

QString execReply(const QString &command)
{
    QString reply;
    QXmlStreamWriter writer(&reply);
    writer.writeEmptyElement(QStringLiteral("TRIGGERED"));
    writer.writeAttribute(QStringLiteral("ID"), QStringLiteral("EXEC"));
    writer.writeAttribute(QStringLiteral("PROGRAMNAME"), command);
    writer.writeEndDocument();
    // The writer ends the document with a line break; a reply is one line.
    return reply.trimmed();
}
