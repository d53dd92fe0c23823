#include "documents/report/sedparser.h"

#include "documents/report/logger.h"

#include <QDomElement>
#include <QRegularExpression>

namespace {

const QLatin1String recordEnd("@#");
const QLatin1String endMarkerInFile("<bla>");
const QLatin1String lineBreakMarker("<line-break>");
const QLatin1String spreadsheetKind("ods");

// "." crosses line feeds and the record ends only at the very end of the text.
const QRegularExpression &recordPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A(@(([0-9]+)(_[0-9]+)*)?[A-Z0-9_]+)%([^%/]*)/(.*)(@#)\\z"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

const QRegularExpression &numberPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A[ -](0(,[0-9]+)?|[1-9][0-9]{0,2}(\\.[0-9]{3}|[0-9]{3})*(,[0-9]+)?) *\\z"));
    return pattern;
}

} // namespace

SedParser::SedParser(const QString &folder, const QString &fileName)
    : m_file(folder + QLatin1Char('/') + fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        Logger::instance()->log(Logger::failure, QStringLiteral("Failed to open SED File."));
}

QString SedParser::convertLine(const QByteArray &bytes, const QString &documentKind) const
{
    QString line = QString::fromUtf8(bytes);
    if (line.endsWith(QLatin1Char('\n'))) {
        line.chop(1);
        if (!line.endsWith(recordEnd))
            line += documentKind == spreadsheetKind ? QStringLiteral(" ") : QString(lineBreakMarker);
    }
    line.replace(endMarkerInFile, recordEnd);
    return line;
}

bool SedParser::hasMore() const
{
    return m_hasPending || (m_file.isOpen() && !m_file.atEnd());
}

QString SedParser::nextRecordText(const QString &documentKind, bool header)
{
    if (m_hasPending) {
        m_hasPending = false;
        return std::exchange(m_pending, QString());
    }
    const bool spreadsheetHeader = header && documentKind == spreadsheetKind;
    QString text;
    while (m_file.isOpen() && !m_file.atEnd()) {
        text += convertLine(m_file.readLine(), documentKind);
        if (text.contains(recordEnd))
            break;
        if (spreadsheetHeader)
            text += QLatin1Char('\n');
    }
    return text;
}

SedParser::Record SedParser::parseRecord(const QString &text)
{
    Record record;
    const QRegularExpressionMatch match = recordPattern().match(text);
    if (!match.hasMatch())
        return record;
    record.valid = true;
    record.key = match.captured(1);
    record.row = match.captured(3).toInt();
    record.format = match.captured(5);
    record.value = match.captured(6);
    return record;
}

bool SedParser::readHeader(const QString &documentKind)
{
    while (hasMore()) {
        const QString text = nextRecordText(documentKind, true);
        const Record record = parseRecord(text);
        if (!record.valid)
            continue;
        if (record.row > 0) {
            // The first record of a row is read here: it keeps the form a row read gives it (the line
            // feeds were put in for header values only).
            m_pending = documentKind == spreadsheetKind ? QString(text).remove(QLatin1Char('\n')) : text;
            m_hasPending = true;
            break;
        }
        headerValues.insert(record.key, record.value);
    }
    return !headerValues.isEmpty();
}

bool SedParser::readNextRow(const QString &documentKind)
{
    rowValues.clear();
    bool started = false;
    while (hasMore()) {
        const QString text = nextRecordText(documentKind, false);
        const Record record = parseRecord(text);
        if (!record.valid)
            continue;
        if (record.row == 0 && currentRow > 0) {
            // A trailer record after the rows.
            m_pending = text;
            m_hasPending = true;
            break;
        }
        if (!record.format.isEmpty())
            rowFormats.insert(record.key, record.format);
        if (record.row > currentRow) {
            if (started) {
                m_pending = text;
                m_hasPending = true;
                break;
            }
            currentRow = record.row;
            started = true;
            rowValues.insert(record.key, record.value);
        } else if (record.row == currentRow && started) {
            rowValues.insert(record.key, record.value);
        }
    }
    return !rowValues.isEmpty();
}

void SedParser::close()
{
    m_file.close();
}

int SedParser::maxIndex(int first, int second, int third) const
{
    QString prefix;
    if (third > 0)
        prefix = QStringLiteral("%1_%2_%3").arg(first).arg(second).arg(third);
    else if (second > 0)
        prefix = QStringLiteral("%1_%2").arg(first).arg(second);
    else if (first > 0)
        prefix = QString::number(first);
    const QRegularExpression pattern(QStringLiteral("\\A@") + prefix
                                         + QStringLiteral("_([0-9]+)(_[0-9]+)*[A-Z].*\\z"),
                                     QRegularExpression::DotMatchesEverythingOption);
    int largest = 0;
    for (auto it = rowValues.cbegin(); it != rowValues.cend(); ++it) {
        const QRegularExpressionMatch match = pattern.match(it.key());
        if (match.hasMatch())
            largest = qMax(largest, match.captured(1).toInt());
    }
    return largest;
}

bool SedParser::isNumber(const QString &text)
{
    return !text.isEmpty() && numberPattern().match(text).hasMatch();
}

QStringList SedParser::resolvePicture(const QDomElement &frame, const QString &prefix) const
{
    QStringList picture{QStringLiteral("image/png")};
    for (QDomElement image = frame.firstChildElement(QStringLiteral("draw:image")); !image.isNull();
         image = image.nextSiblingElement(QStringLiteral("draw:image"))) {
        QString key = image.attribute(QStringLiteral("xlink:href"));
        key.replace(QLatin1Char('@'), QLatin1Char('@') + prefix);
        picture.append(rowValues.value(key));
    }
    return picture;
}
