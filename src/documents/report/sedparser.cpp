/*
 * Reads a report's data file in one forward pass over a copy held in memory. nextRecordText()
 * joins lines until one holds the end marker, parseRecord() splits the text into key, row number,
 * format and value, and readHeader() and readNextRow() sort the result into the public hashes. A
 * record that belongs to the next stage is put back into m_pending and returned first by the next
 * read. Callers take the header, then rows until readNextRow() returns false; maxIndex() and
 * resolvePicture() work on the row read last.
 */
#include "documents/report/sedparser.h"

#include "documents/report/logger.h"

#include <QDomElement>
#include <QFile>

namespace {

const QLatin1String recordEnd("@#");
const QLatin1String endMarkerInFile("<bla>");
const QLatin1String lineBreakMarker("<line-break>");
const QLatin1String spreadsheetKind("ods");

bool isDigit(QChar c)
{
    // ASCII only: QChar::isDigit() would also accept the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isCapital(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isKeyCharacter(QChar c)
{
    return isCapital(c) || isDigit(c) || c == QLatin1Char('_');
}

// The number of digits at position at of text.
qsizetype digitRun(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && isDigit(text.at(end)))
        ++end;
    return end - at;
}

} // namespace

SedParser::SedParser(const QString &folder, const QString &fileName)
{
    QFile file(folder + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // The content stays empty then, so readHeader() and readNextRow() return false.
        Logger::instance()->log(Logger::failure, QStringLiteral("Failed to open SED File."));
        return;
    }
    m_content = file.readAll();
}

QByteArrayView SedParser::nextLine()
{
    // The line feed stays part of the line, as convertLine() decides by it whether a separator is
    // due. The returned view points into m_content and is valid only as long as that is unchanged.
    const qsizetype end = m_content.indexOf('\n', m_position);
    const qsizetype next = end < 0 ? m_content.size() : end + 1;
    const QByteArrayView line = QByteArrayView(m_content).sliced(m_position, next - m_position);
    m_position = next;
    return line;
}

QString SedParser::convertLine(QByteArrayView bytes, const QString &documentKind) const
{
    QString line = QString::fromUtf8(bytes);
    if (line.endsWith(QLatin1Char('\n'))) {
        line.chop(1);
        // A line ending in the marker closes its record and gets no separator; any other line end
        // is taken as lying inside a value and becomes a blank or a line break mark.
        if (!line.endsWith(recordEnd))
            line += documentKind == spreadsheetKind ? QStringLiteral(" ") : QString(lineBreakMarker);
    }
    // This lets a value hold the marker itself: "@K%/a<bla>b@#" gives the value "a@#b", because
    // parseRecord() ends the value at the last marker.
    if (line.contains(QLatin1Char('<')))
        line.replace(endMarkerInFile, recordEnd);
    return line;
}

bool SedParser::hasMore() const
{
    return m_hasPending || m_position < m_content.size();
}

QString SedParser::nextRecordText(const QString &documentKind, bool header)
{
    if (m_hasPending) {
        m_hasPending = false;
        return std::exchange(m_pending, QString());
    }
    // Header values of a spreadsheet keep their line feeds: "a" and "b" on two lines arrive as
    // "a", a blank, a line feed and "b".
    const bool spreadsheetHeader = header && documentKind == spreadsheetKind;
    QString text;
    while (m_position < m_content.size()) {
        text += convertLine(nextLine(), documentKind);
        if (text.contains(recordEnd))
            break;
        if (spreadsheetHeader)
            text += QLatin1Char('\n');
    }
    // At the end of the file this can be an unfinished record, which parseRecord() rejects for its
    // missing marker.
    return text;
}

SedParser::Record SedParser::parseRecord(const QString &text)
{
    // "@" row-path NAME "%" format "/" value "@#", the whole text; the value runs to the final "@#" and may
    // hold anything, line feeds included.
    Record record;
    // "@3PRICE%0.00/4,5@#" has size 18, percent 7 and slash 12: key "@3PRICE", row 3, format
    // "0.00", value "4,5".
    const qsizetype size = text.size();
    if (size < 5 || text.at(0) != QLatin1Char('@') || !text.endsWith(recordEnd))
        return record;
    qsizetype at = 1;
    while (at < size && isKeyCharacter(text.at(at)))
        ++at;
    if (at == 1 || at >= size || text.at(at) != QLatin1Char('%'))
        return record;
    const qsizetype percent = at;
    const qsizetype slash = text.indexOf(QLatin1Char('/'), percent + 1);
    // The slash must lie before the final marker; directly before it, the value is empty.
    if (slash < 0 || slash + 1 > size - 2)
        return record;
    const QStringView format = QStringView(text).mid(percent + 1, slash - percent - 1);
    if (format.contains(QLatin1Char('%')))
        return record;

    // The row number is the leading run of digits, as long as a name of at least one character is left.
    const QStringView key = QStringView(text).mid(1, percent - 1);
    qsizetype digits = 0;
    while (digits < key.size() && isDigit(key.at(digits)))
        ++digits;
    // The key 12 is thus row 1 with the name 2, and a lone digit is a name without a row.
    if (digits == key.size())
        --digits;
    record.valid = true;
    record.key = text.left(percent);
    record.row = digits > 0 ? key.left(digits).toInt() : 0;
    record.format = format.toString();
    record.value = text.mid(slash + 1, size - 2 - slash - 1);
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
            // The first record of a row is read here and handed to the row read as it was read.
            m_pending = text;
            m_hasPending = true;
            break;
        }
        headerValues.insert(record.key, record.value);
    }
    return !headerValues.isEmpty();
}

bool SedParser::readNextRow(const QString &documentKind)
{
    // Emptied in place: the next row fills the same storage.
    rowValues.removeIf([](const QHash<QString, QString>::iterator &) { return true; });
    bool started = false;
    while (hasMore()) {
        const QString text = nextRecordText(documentKind, false);
        const Record record = parseRecord(text);
        if (!record.valid)
            continue;
        // The record is not lost: a further readNextRow() puts it back again and returns false,
        // and readHeader() can then read it into headerValues.
        if (record.row == 0 && currentRow > 0) {
            // A trailer record after the rows.
            m_pending = text;
            m_hasPending = true;
            break;
        }
        // Formats pile up over the rows, as rowFormats is not emptied; the row number in the key
        // keeps them apart.
        if (!record.format.isEmpty())
            rowFormats.insert(record.key, record.format);
        // Row numbers must rise but may have gaps: after row 3, row 7 can be next, while a record
        // of row 2 is dropped.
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
    // currentRow and the values already read stay as they are.
    m_content.clear();
    m_position = 0;
}

int SedParser::maxIndex(int first, int second, int third) const
{
    QString prefix = QStringLiteral("@");
    if (third > 0)
        prefix += QStringLiteral("%1_%2_%3").arg(first).arg(second).arg(third);
    else if (second > 0)
        prefix += QStringLiteral("%1_%2").arg(first).arg(second);
    else if (first > 0)
        prefix += QString::number(first);
    prefix += QLatin1Char('_');

    // A key of the prefix, a sub-row number, further "_" numbers and a capital letter.
    int largest = 0;
    // With the keys @3_1ITEM, @3_10ITEM and @3_4_2ITEM, maxIndex(3, 0, 0) looks for "@3_" and
    // returns 10.
    for (auto it = rowValues.cbegin(); it != rowValues.cend(); ++it) {
        const QStringView key(it.key());
        if (!key.startsWith(prefix))
            continue;
        qsizetype at = prefix.size();
        const qsizetype numberLength = digitRun(key, at);
        if (numberLength == 0)
            continue;
        const int number = key.mid(at, numberLength).toInt();
        at += numberLength;
        while (at < key.size() && key.at(at) == QLatin1Char('_') && digitRun(key, at + 1) > 0)
            at += 1 + digitRun(key, at + 1);
        if (at < key.size() && isCapital(key.at(at)))
            largest = qMax(largest, number);
    }
    return largest;
}

bool SedParser::isNumber(const QString &text)
{
    // A blank or minus; "0", or a digit 1 to 9 with up to two more and groups of three, each with or
    // without a "." before it; "," and decimals; blanks.
    const qsizetype size = text.size();
    if (size < 2 || (text.at(0) != QLatin1Char(' ') && text.at(0) != QLatin1Char('-')))
        return false;
    qsizetype at = 1;
    // No digit may follow a leading 0: " 0,5" passes, " 05" fails at the final comparison.
    if (text.at(at) == QLatin1Char('0')) {
        ++at;
    } else if (isDigit(text.at(at))) {
        // Any run of digits, then groups of three after each ".": d{1,3}(ddd)* is every digit run.
        at += digitRun(text, at);
        while (at < size && text.at(at) == QLatin1Char('.')) {
            // " 1.234,50" passes with a group of three, " 1.23" fails with one of two.
            const qsizetype group = digitRun(text, at + 1);
            if (group == 0 || group % 3 != 0)
                return false;
            at += 1 + group;
        }
    } else {
        return false;
    }
    if (at < size && text.at(at) == QLatin1Char(',')) {
        const qsizetype decimals = digitRun(text, at + 1);
        if (decimals == 0)
            return false;
        at += 1 + decimals;
    }
    while (at < size && text.at(at) == QLatin1Char(' '))
        ++at;
    return at == size;
}

QStringList SedParser::resolvePicture(const QDomElement &frame, const QString &prefix) const
{
    QStringList picture{QStringLiteral("image/png")};
    for (QDomElement image = frame.firstChildElement(QStringLiteral("draw:image")); !image.isNull();
         image = image.nextSiblingElement(QStringLiteral("draw:image"))) {
        QString key = image.attribute(QStringLiteral("xlink:href"));
        key.replace(QLatin1Char('@'), QLatin1Char('@') + prefix);
        // A link without a value in this row adds an empty string, so the positions still match
        // the images.
        picture.append(rowValues.value(key));
    }
    return picture;
}
