/*
 * Converts settings text to and from its one-line transport form, where markers stand for line
 * ends, and cuts it into chunks. The functions keep no state; a caller walks the chunks by adding
 * each one's length to its offset.
 */
#include "protocol/dispatch/settingstext.h"

#include <QStringView>

namespace SettingsText {

namespace {
const QLatin1String lineMarker("|NL|");
}

QString uploadText(const QString &cleanText)
{
    QString upload;
    upload.reserve(cleanText.size() + cleanText.size() / 8);
    QStringView section;
    bool sectionWritten = false;
    // A header is held back until its first key line: "[A]\n[B]\nx=1" becomes "[B]|NL|x=1|NL|".
    for (const QStringView line : QStringView(cleanText).tokenize(u'\n')) {
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line;
            sectionWritten = false;
            continue;
        }
        if (line.isEmpty() || !line.contains(u'='))
            continue;
        if (!section.isEmpty() && !sectionWritten) {
            upload.append(section);
            upload.append(lineMarker);
            sectionWritten = true;
        }
        upload.append(line);
        upload.append(lineMarker);
    }
    return upload;
}

QString chunkAt(const QString &text, qsizetype offset)
{
    if (offset < 0 || offset >= text.size())
        return QString();
    qsizetype length = qMin<qsizetype>(chunkSize, text.size() - offset);
    const qsizetype end = offset + length;
    // A pair at positions 29999 and 30000 shortens the first chunk to 29999. The test for length
    // above 1 keeps a chunk from becoming empty.
    if (end < text.size() && length > 1 && text.at(end - 1).isHighSurrogate() &&
        text.at(end).isLowSurrogate())
        --length;
    return text.mid(offset, length);
}

QString fromMarkers(QString text)
{
    text.replace(lineMarker, QStringLiteral("\n"));
    text.replace(QLatin1String("|QT|"), QStringLiteral("\""));
    text.replace(QLatin1String("|PC|"), QStringLiteral("%"));
    return text;
}

QString lineEndsToMarkers(QString text)
{
    // Replaced first, or "\r\n" would become two markers.
    text.replace(QLatin1String("\r\n"), lineMarker);
    text.replace(QLatin1Char('\n'), lineMarker);
    text.replace(QLatin1Char('\r'), lineMarker);
    return text;
}

} // namespace SettingsText
