#pragma once

#include <QString>
#include <QStringList>

// The command lines that hand a mail with attachments to the user's mail program. The attachments are
// bare file names of the exchange folder; the text of the mail always stays within its arguments.
namespace MailCommand {

// The text with every "attachment=<name>" (the name ends at "&", "," or the end) turned into
// "attachment=<folder>/<name>". Empty, with *ok false, when a name is not a bare file name.
QString withAttachmentPaths(const QString &text, const QString &folder, bool *ok);

// Whether the handler's command line starts Outlook (any case).
bool isOutlook(const QStringList &command);

// Outlook's own command line for the mail text (as the 4GL program sent it) in place of the argument at
// textIndex: "/mailto" becomes "/m", the addresses are joined with "&" without "to=", empty "body=&" and
// "subject=&" parts are dropped, and each attachment follows as "/a" and its path in the folder.
QStringList outlookCommand(const QStringList &command, int textIndex, const QString &text, const QString &folder);

} // namespace MailCommand
