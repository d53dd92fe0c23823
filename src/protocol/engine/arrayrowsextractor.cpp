/*
 * Turns an envelope's text into a shorter text plus lists of rows, and later ties those lists to
 * the parsed tree of the shorter text. extract() drives a Walk, which streams through the
 * envelope, records the character range inside each ROWS of an array statement and builds the rows
 * as it passes; extract() then copies the text between the ranges. assign() runs afterwards, on
 * the tree read from that text, and visits COMMANDS, commands and ROWS in the order Walk met them,
 * so the n-th list meets the n-th element. addCellColors() and finishRow() hold the colour rules
 * for a row being built.
 */
#include "protocol/engine/arrayrowsextractor.h"

#include "protocol/xml/xmltree.h"

#include <QXmlStreamReader>

namespace {

// Depths of the elements, counted from the envelope's root at 1.
constexpr int commandsDepth = 2;
// A command may have any tag and is tested with carriesRows(), so the path to a value reads root,
// COMMANDS, command, ROWS, ROW, first child, V.
constexpr int commandDepth = 3;
constexpr int rowsDepth = 4;
constexpr int rowDepth = 5;
constexpr int cellsDepth = 6;
constexpr int valueDepth = 7;

const QLatin1StringView commandsTag("COMMANDS");
const QLatin1StringView rowsTag("ROWS");
const QLatin1StringView rowTag("ROW");
const QLatin1StringView valueTag("V");
const QLatin1StringView subscriptAttribute("SUBSCRIPT");
const QLatin1StringView backgroundAttribute("BGCOLOR");
const QLatin1StringView foregroundAttribute("FGCOLOR");

// A half-open range of UTF-16 offsets into the envelope: from just behind the ">" of the ROWS
// start tag to the "<" of its end tag, so both tags survive the cut.
struct Span
{
    qsizetype contentStart = 0;
    qsizetype contentEnd = 0;
};

// The element tree (as the DOM) drops character data that is blank after trimming, except CDATA sections.
bool keptByDom(const QXmlStreamReader &reader)
{
    return reader.isCDATA() || !reader.text().trimmed().isEmpty();
}

// Borrows the caller's reader for one pass and clears it at both ends, so neither old input nor an
// old error reaches this envelope or the next one.
class Walk
{
public:
    Walk(const QString &text, QXmlStreamReader &reader)
        : m_text(text)
        , m_reader(reader)
    {
        m_reader.clear();
        // With namespace processing on, a prefix without a declaration would be an error; off, the
        // name is simply taken as written.
        m_reader.setNamespaceProcessing(false);
        m_reader.addData(text);
    }

    ~Walk() { m_reader.clear(); }

    // Fills spans and blocks in document order. On false both may be partly filled and must not be
    // used.
    bool run(QList<Span> &spans, QList<QList<ArrayRowBatch::Row>> &blocks)
    {
        int depth = 0;
        bool inCommands = false;
        bool arrayCommand = false;
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return false;
            case QXmlStreamReader::StartElement: {
                ++depth;
                const QStringView name = m_reader.qualifiedName();
                if (depth == commandsDepth) {
                    // Decided anew at each child of the root, so commands below another element
                    // are passed over.
                    inCommands = name == commandsTag;
                } else if (depth == commandDepth) {
                    // The tag is upper-cased first, so the command name matches in any case, while
                    // COMMANDS, ROWS, ROW and V must match exactly.
                    arrayCommand = inCommands && ArrayRowsExtractor::carriesRows(name.toString().toUpper());
                } else if (depth == rowsDepth && arrayCommand && name == rowsTag) {
                    const qsizetype start = m_reader.characterOffset();
                    // The cut relies on the reader's offset lying right behind the start tag. If
                    // the character before it is not ">", the offset cannot be used on the text
                    // and nothing is extracted.
                    if (start <= 0 || start > m_text.size() || m_text.at(start - 1) != u'>') {
                        return false;
                    }
                    QList<ArrayRowBatch::Row> rows;
                    if (!readRows(rows)) {
                        return false;
                    }
                    // The reader stands on the end tag of ROWS.
                    const qsizetype after = m_reader.characterOffset();
                    // Searches backwards from behind the end tag for its "</". For a self-closing
                    // ROWS there is none after start, so the result lies before start or is -1.
                    const qsizetype end = after > 0 ? m_text.lastIndexOf(u"</", after - 1) : -1;
                    if (end >= start && (!QStringView(m_text).sliced(end).startsWith(u"</ROWS") ||
                                         after > m_text.size() || m_text.at(after - 1) != u'>')) {
                        return false;
                    }
                    if (end < start) {
                        // A self-closing ROWS holds nothing to take out.
                        if (!rows.isEmpty()) {
                            return false;
                        }
                    } else {
                        spans.append(Span{start, end});
                    }
                    // A self-closing ROWS adds an empty list but no span, so blocks can outnumber
                    // spans; assign() counts that element too.
                    blocks.append(std::move(rows));
                    // readRows() has already consumed the end tag of ROWS, so the EndElement case
                    // below will not see it and the level is given back here.
                    --depth;
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
            }
        }
        return !m_reader.hasError();
    }

private:
    // Reads the content of ROWS up to its end tag.
    bool readRows(QList<ArrayRowBatch::Row> &rows)
    {
        int depth = rowsDepth;
        // Points into rows, whose append may move the elements; it is therefore taken afresh after
        // each append and is null outside a ROW.
        ArrayRowBatch::Row *row = nullptr;
        bool cellsSeen = false;
        bool inCells = false;
        bool inValue = false;
        QString value;
        qsizetype columns = 0;
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return false;
            case QXmlStreamReader::StartElement: {
                ++depth;
                const QStringView name = m_reader.qualifiedName();
                if (depth == rowDepth) {
                    row = nullptr;
                    if (name == rowTag) {
                        const QXmlStreamAttributes attributes = m_reader.attributes();
                        ArrayRowBatch::Row next;
                        // SUBSCRIPT counts from 1 and the row index from 0: "3" gives 2. A missing
                        // or unreadable number converts to 0 and so gives -1.
                        next.row = attributes.value(subscriptAttribute).toInt() - 1;
                        next.rowBackground = attributes.value(backgroundAttribute).toString();
                        next.rowForeground = attributes.value(foregroundAttribute).toString();
                        next.coloured = !next.rowBackground.isEmpty() || !next.rowForeground.isEmpty();
                        // Rows of one array tend to be equally wide, so the previous row's count
                        // saves regrowing the list.
                        next.values.reserve(columns);
                        rows.append(std::move(next));
                        row = &rows.last();
                        cellsSeen = false;
                    }
                } else if (depth == cellsDepth && row) {
                    // Only the first child element of a ROW supplies values, whatever its name; a
                    // second one finds cellsSeen set and is ignored.
                    inCells = !cellsSeen;
                    cellsSeen = true;
                } else if (depth == valueDepth && inCells && name == valueTag) {
                    const QXmlStreamAttributes attributes = m_reader.attributes();
                    // Must come before the value is appended, because addCellColors() takes
                    // values.size() as the number of earlier cells.
                    ArrayRowsExtractor::addCellColors(*row, attributes.value(backgroundAttribute),
                                                      attributes.value(foregroundAttribute));
                    inValue = true;
                    value.clear();
                }
                break;
            }
            case QXmlStreamReader::Characters:
                // The text of a V may arrive in several pieces; each is tested for blankness by
                // itself. inValue stays set down to the end tag of V, so text in elements nested
                // in it is added as well.
                if (inValue && keptByDom(m_reader)) {
                    value.append(m_reader.text());
                }
                break;
            case QXmlStreamReader::EndElement:
                if (depth == rowsDepth) {
                    return true;
                }
                if (depth == valueDepth && inValue) {
                    // An empty V still appends an empty string, which keeps the later values in
                    // their columns.
                    row->values.append(value);
                    inValue = false;
                } else if (depth == cellsDepth) {
                    inCells = false;
                } else if (depth == rowDepth && row) {
                    ArrayRowsExtractor::finishRow(*row);
                    columns = row->values.size();
                    row = nullptr;
                }
                --depth;
                break;
            default:
                break;
            }
        }
        // The input ended or broke off before the end tag of ROWS.
        return false;
    }

    // Held by reference, so the envelope must outlive the walk; the recorded offsets index into
    // it.
    const QString &m_text;
    QXmlStreamReader &m_reader;
};

} // namespace

namespace {

// Fills up with empty strings, meaning no colour. Testing the background list is enough, since
// both lists grow together.
void padCellColors(ArrayRowBatch::Row &row)
{
    const qsizetype cells = row.values.size();
    if (row.cellBackgrounds.size() < cells) {
        row.cellBackgrounds.resize(cells);
        row.cellForegrounds.resize(cells);
    }
}

} // namespace

// The cell colour lists stay empty until a cell has a colour; then they hold one entry per V so far.
void ArrayRowsExtractor::addCellColors(ArrayRowBatch::Row &row, QStringView background,
                                       QStringView foreground)
{
    if (background.isEmpty() && foreground.isEmpty() && row.cellBackgrounds.isEmpty()) {
        return;
    }
    // If the third V is the first with a colour, values holds 2 entries: the lists are padded to 2
    // and the append makes them 3. From then on each V appends, coloured or not.
    padCellColors(row);
    row.cellBackgrounds.append(background.toString());
    row.cellForegrounds.append(foreground.toString());
    row.coloured = row.coloured || !background.isEmpty() || !foreground.isEmpty();
}

// The colour lists of a coloured row hold one entry per value, as the tree walk fills them.
void ArrayRowsExtractor::finishRow(ArrayRowBatch::Row &row)
{
    // Padding is needed when only the ROW itself has a colour: no cell has started the lists, so
    // they go from empty to one empty entry per value.
    if (row.coloured) {
        padCellColors(row);
    }
}

// Walk and assign() both choose commands through this test; if they differed, the lists would be
// paired with the wrong elements.
bool ArrayRowsExtractor::carriesRows(const QString &upperCommandName)
{
    return upperCommandName == QLatin1StringView("DISPLAYARRAY") ||
           upperCommandName == QLatin1StringView("INPUTARRAY") ||
           upperCommandName == QLatin1StringView("WAITFOREVENT");
}

ArrayRowsExtractor::Result ArrayRowsExtractor::extract(const QString &envelope)
{
    QXmlStreamReader reader;
    return extract(envelope, reader);
}

ArrayRowsExtractor::Result ArrayRowsExtractor::extract(const QString &envelope, QXmlStreamReader &reader)
{
    Result result;
    // A plain substring search spares envelopes without rows the whole XML pass.
    if (!envelope.contains(rowsTag)) {
        return result;
    }
    QList<Span> spans;
    Walk walk(envelope, reader);
    if (!walk.run(spans, result.rowsBlocks) || result.rowsBlocks.isEmpty()) {
        // Drops the lists gathered before a failure. The text is still empty at this point, so it
        // may be read only when extracted is true.
        result.rowsBlocks.clear();
        return result;
    }
    qsizetype kept = envelope.size();
    for (const Span &span : spans) {
        kept -= span.contentEnd - span.contentStart;
    }
    result.text.reserve(kept);
    qsizetype from = 0;
    for (const Span &span : spans) {
        // The spans are ascending and do not overlap, so each step copies what lies between the
        // previous content and this one, tags included.
        result.text.append(QStringView(envelope).sliced(from, span.contentStart - from));
        from = span.contentEnd;
    }
    result.text.append(QStringView(envelope).sliced(from));
    result.extracted = true;
    return result;
}

// The lists are moved out and rowsBlocks is emptied on either outcome, so after false the rows can
// only be had from the full envelope again.
bool ArrayRowsExtractor::assign(const XmlTree &document, Result &result, QList<ElementRows> &pairs)
{
    pairs.clear();
    const XmlElement root = document.documentElement();
    const QString commandsName(commandsTag);
    const QString rowsName(rowsTag);
    qsizetype block = 0;
    for (XmlElement commands = root.firstChildElement(commandsName); !commands.isNull();
         commands = commands.nextSiblingElement(commandsName)) {
        for (XmlElement command = commands.firstChildElement(); !command.isNull();
             command = command.nextSiblingElement()) {
            if (!carriesRows(command.tagName().toUpper())) {
                continue;
            }
            for (XmlElement rows = command.firstChildElement(rowsName); !rows.isNull();
                 rows = rows.nextSiblingElement(rowsName)) {
                if (block < result.rowsBlocks.size()) {
                    pairs.append({rows, std::move(result.rowsBlocks[block])});
                }
                // Counts on past the last list: with 2 lists and 3 ROWS elements, block ends at 3
                // against 2 pairs and the call fails.
                ++block;
            }
        }
    }
    result.rowsBlocks.clear();
    if (block != pairs.size() || block == 0) {
        pairs.clear();
        return false;
    }
    return true;
}
