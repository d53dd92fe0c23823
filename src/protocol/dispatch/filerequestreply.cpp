/*
 * Encodes the whole content as Base64 once, then slices that text: forContent decides the length
 * field and extent of each piece, and build wraps a single piece in its XML line.
 */
#include "protocol/dispatch/filerequestreply.h"

#include <QXmlStreamWriter>

QString FileRequestReply::build(const QString &fileId, const QString &lengthField, const QByteArray &piece)
{
    QString line;
    QXmlStreamWriter writer(&line);
    writer.writeStartElement(QStringLiteral("TRIGGERED"));
    writer.writeAttribute(QStringLiteral("ID"), QStringLiteral("FILEREQUEST"));
    writer.writeAttribute(QStringLiteral("FILEID"), fileId);
    writer.writeAttribute(QStringLiteral("FILELEN"), lengthField);
    writer.writeStartElement(QStringLiteral("SVS"));
    writer.writeStartElement(QStringLiteral("SV"));
    writer.writeCharacters(QString::fromLatin1(piece));
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    return line;
}

QStringList FileRequestReply::forContent(const QString &fileId, const QByteArray &content)
{
    const QByteArray base64 = content.toBase64();
    // The minus sign tells a piece that has a successor from the last one, whose length is zero or
    // more.
    const QString fullPieceLength = QString::number(-pieceLength);
    QStringList replies;
    qsizetype offset = 0;
    // With 250000 Base64 characters the loop emits two full pieces and leaves 50000 for the last.
    // With exactly 100000 it emits one full piece and the last is empty with length "0", so the
    // list always ends with a non-negative length.
    while (base64.size() - offset >= pieceLength) {
        replies.append(build(fileId, fullPieceLength, base64.mid(offset, pieceLength)));
        offset += pieceLength;
    }
    const QByteArray rest = base64.mid(offset);
    replies.append(build(fileId, QString::number(rest.size()), rest));
    return replies;
}
