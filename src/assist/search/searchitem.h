#pragma once

#include <QDateTime>
#include <QString>

// The kinds of entries of the universal search.
enum class SearchItemKind { Recent = 0, Navigation = 1, Command = 2 };

// One entry of the universal search: a recent record, a start-menu command or a command of the client.
struct SearchItem
{
    SearchItemKind kind = SearchItemKind::Command;
    QString nrKennung; // the record's id (recent records)
    QString title;
    QString subtitle; // "id — table" (recent records)
    QString group;    // the stored module (recent) or the menu the entry belongs to (navigation)
    QString program;  // the program that showed the record, or the menu entry's command
    QString action;   // the command's key
    QString tableName;
    qint32 seriell = 0;
    QDateTime timestamp;
};
