/*
 * Checks a template by unpacking it, scanning its XML files line by line and writing what was
 * found to the info file. analyze runs the steps: readDescription fills descriptionNames and
 * scanPlaceholders sets blockLevel, so both have to run before the output text is put together.
 * Neither field is cleared at the start, so an object is meant for one check.
 */
#include "documents/report/documentinfo.h"

#include "core/files/zipunzip.h"
#include "documents/report/indentedxmltext.h"
#include "documents/report/placeholdertext.h"
#include "documents/report/reportfilename.h"

#include <QDebug>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const QLatin1String descriptionStart("<dc:description>");
const QLatin1String descriptionEnd("</dc:description>");

// Level 2 gives "012"; level 0 and a level outside 0 to 3 give an empty string, the range test
// also guarding the array access.
QString levelDigits(int level)
{
    static const char *const digits[] = {"", "01", "012", "0123"};
    return level >= 0 && level <= 3 ? QLatin1String(digits[level]) : QString();
}

} // namespace

DocumentInfo::DocumentInfo(const QString &exchangeFolder, const QString &documentFileName,
                           const QString &infoFileName)
    : m_exchangeFolder(exchangeFolder)
    , m_documentFileName(documentFileName)
    , m_infoFileName(infoFileName)
{
}

bool DocumentInfo::analyze()
{
    const QString infoName = ReportFileName::of(m_infoFileName);
    // QTemporaryDir deletes the folder with its contents when analyze returns, whichever return is
    // taken.
    QTemporaryDir workDir(m_exchangeFolder + QStringLiteral("/odfcheck_XXXXXX"));
    if (infoName.isEmpty() || !workDir.isValid())
        return false;
    const QString folder =
        workDir.path() + QLatin1Char('/') + m_documentFileName.section(QLatin1Char('.'), 0, 0);
    ZipUnzip zip;
    if (!zip.unzip(m_exchangeFolder, m_documentFileName, folder))
        return false;

    readDescription(folder);
    // Duplicates are dropped within one file, not across the two, and the entries of content.xml
    // come first.
    QStringList entries = scanPlaceholders(folder + QStringLiteral("/content.xml"));
    entries += scanPlaceholders(folder + QStringLiteral("/styles.xml"));

    // QSaveFile puts the new file in place only at commit, so a reader never meets a half-written
    // one; an earlier failed write makes commit return false.
    QSaveFile file(m_exchangeFolder + QLatin1Char('/') + infoName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "EBENEN:" + levelDigits(blockLevel).toUtf8() + '\n';
    // word is a copy, so removing the "@" leaves descriptionNames unchanged.
    for (QString word : std::as_const(descriptionNames))
        text += "0:" + word.remove(QLatin1Char('@')).toUtf8() + '\n';
    for (const QString &entry : std::as_const(entries))
        text += entry.trimmed().toUtf8() + '\n';
    file.write(text);
    return file.commit();
}

// For "@AA x @BB" the blank ends "@AA", x is passed over because collecting is off, and the final
// B is added by word + c, which gives "@AA" and "@BB".
QStringList DocumentInfo::descriptionWords(const QString &line)
{
    QStringList words;
    QString word;
    bool collecting = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('@'))
            collecting = true;
        if (c == QLatin1Char(' ') || i == line.size() - 1) {
            collecting = false;
            if (!word.isEmpty()) {
                words.append((word + c).trimmed());
                word.clear();
            }
        } else if (collecting) {
            word += c;
        }
    }
    return words;
}

void DocumentInfo::readDescription(const QString &folder)
{
    for (QString line : IndentedXmlText::lines(folder + QStringLiteral("/meta.xml"))) {
        if (!line.contains(descriptionStart))
            continue;
        line.remove(descriptionStart);
        // Without this the end tag would be taken as part of a word that closes the description.
        line.remove(descriptionEnd);
        descriptionNames += descriptionWords(line);
    }
}

// Depth is counted per line, and brackets count before the names are read: a line with "["
// followed by a line with @AA gives "1:AA", while both brackets on the line of @AA leave the depth
// as it was. The same name at another depth is an entry of its own.
QStringList DocumentInfo::scanPlaceholders(const QString &path)
{
    QStringList entries;
    int depth = 0;
    for (QString line : IndentedXmlText::lines(path)) {
        if (line.contains(PlaceholderText::startMarker(1)))
            blockLevel = 1;
        if (line.contains(PlaceholderText::startMarker(2)))
            blockLevel = 2;
        if (line.contains(PlaceholderText::startMarker(3)))
            blockLevel = 3;
        if (line.contains(QLatin1Char('[')))
            ++depth;
        if (line.contains(QLatin1Char(']')))
            --depth;
        if (!line.contains(QLatin1Char('@')))
            continue;
        for (const QString &name : IndentedXmlText::placeholderNamesFromRight(line)) {
            const QString entry = QString::number(depth) + QLatin1Char(':') + name;
            if (!entries.contains(entry))
                entries.append(entry);
        }
    }
    return entries;
}
