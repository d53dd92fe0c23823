/*
 * Rewrites the text of a mail request for the program that will send it. withAttachmentPaths
 * checks the attachment names and puts the folder in front of them; outlookCommand turns the same
 * names into separate arguments without checking them. A caller must therefore run
 * withAttachmentPaths first and stop when it reports false, even if Outlook is the target.
 */
#include "screen/desktop/mailcommand.h"

#include "protocol/dispatch/exchangefolder.h"

#include <QRegularExpression>

namespace MailCommand {

namespace {

const QLatin1String kAttachment("attachment=");

const QRegularExpression &attachmentPattern()
{
    // Compiled once and shared by all calls. A name ends before the next '&' or ',', which stays
    // in the text.
    static const QRegularExpression pattern(QStringLiteral("attachment=([^&,]*)"));
    return pattern;
}

bool isBareName(const QString &name)
{
    return !name.isEmpty() && ExchangeFolder::safeFileName(name) == name;
}

} // namespace

QString withAttachmentPaths(const QString &text, const QString &folder, bool *ok)
{
    *ok = true;
    QString result;
    qsizetype last = 0;
    auto matches = attachmentPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        if (!isBareName(name)) {
            *ok = false;
            return QString();
        }
        // Copies the text between the matches unchanged: with "/ex", "a&attachment=b.pdf&c"
        // becomes "a&attachment=/ex/b.pdf&c".
        result += text.mid(last, match.capturedStart() - last);
        result += kAttachment + folder + QLatin1Char('/') + name;
        last = match.capturedEnd();
    }
    result += text.mid(last);
    return result;
}

bool isOutlook(const QStringList &command)
{
    return command.join(QLatin1Char(' ')).contains(QLatin1String("OUTLOOK"), Qt::CaseInsensitive);
}

QStringList outlookCommand(const QStringList &command, int textIndex, const QString &text, const QString &folder)
{
    QString addresses = text;
    QStringList attachments;
    const qsizetype firstAttachment = addresses.indexOf(kAttachment);
    if (firstAttachment >= 0) {
        auto matches = attachmentPattern().globalMatch(addresses.mid(firstAttachment));
        while (matches.hasNext())
            attachments << matches.next().captured(1);
        // Everything from the first attachment on is cut off, including any parameter that follows
        // it.
        addresses.truncate(firstAttachment);
    }
    // Commas become '&' first, so that the removals below also find empty fields that ended in a
    // comma: "to=a@b,subject=,body=Hi" ends as "a@b&body=Hi".
    addresses.replace(QLatin1Char(','), QLatin1Char('&'));
    addresses.remove(QLatin1String("to="));
    addresses.remove(QLatin1String("body=&"));
    addresses.remove(QLatin1String("subject=&"));

    QStringList result;
    for (int i = 0; i < command.size(); ++i) {
        // An index of -1 matches no argument, and then neither the addresses nor the attachments
        // are added.
        if (i == textIndex) {
            result << addresses;
            for (const QString &name : std::as_const(attachments))
                result << QStringLiteral("/a") << folder + QLatin1Char('/') + name;
        } else {
            result << (command.at(i) == QLatin1String("/mailto") ? QStringLiteral("/m") : command.at(i));
        }
    }
    return result;
}

} // namespace MailCommand
