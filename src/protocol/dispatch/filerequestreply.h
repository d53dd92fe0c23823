#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The replies that send a file to the program: TRIGGERED with ID "FILEREQUEST", the FILEID the program
// asked for and FILELEN, holding SVS/SV with one piece of the file's Base64 text. Every piece but the
// last has pieceLength characters and the length field "-100000"; the last holds the rest (possibly
// nothing) and its own length.
class FileRequestReply
{
public:
    static constexpr int pieceLength = 100000;

    // One reply line; the FILEID is escaped like every attribute value.
    static QString build(const QString &fileId, const QString &lengthField, const QByteArray &piece);

    // All reply lines for the file's content.
    static QStringList forContent(const QString &fileId, const QByteArray &content);

    FileRequestReply() = delete;
};
