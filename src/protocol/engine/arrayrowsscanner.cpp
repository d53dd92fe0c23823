/*
 * Empties the ROWS elements of an envelope by walking its characters with a small hand-written
 * parser. ArrayRowsScanner::scan() searches for each "<ROWS" and lets a Scan read the attributes,
 * the rows and the end tag from there; the Scan's position moves forward through these calls, and
 * a step that fails ends the whole attempt with false. Once all elements are read, the text is put
 * together without their content and the place of each cut is noted. Rows are coloured and
 * finished by the helpers of ArrayRowsExtractor, so both ways give rows of the same shape.
 */
#include "protocol/engine/arrayrowsscanner.h"

#include <QPair>

namespace {

using Row = ArrayRowBatch::Row;
using Attributes = QList<QPair<QStringView, QStringView>>;

const QLatin1StringView rowsName("ROWS");
const QLatin1StringView rowName("ROW");
const QLatin1StringView cellsName("VS");
const QLatin1StringView valueName("V");
const QLatin1StringView subscriptAttribute("SUBSCRIPT");
const QLatin1StringView backgroundAttribute("BGCOLOR");
const QLatin1StringView foregroundAttribute("FGCOLOR");

// A carriage return counts as a blank between tags, whereas plainCharacter() refuses it inside
// values.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Accepts ASCII names only. A name with other letters or a colon is legal XML, but it makes the
// scan give up rather than risk reading it differently.
bool isNameStart(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// Characters a scanned text or attribute value may hold as they are; anything else ends the scan.
bool isPlainCharacter(char16_t c)
{
    // Leaves out control characters, lone surrogates and the two noncharacters U+FFFE and U+FFFF.
    // Tab and line feed are out too, because an XML reader turns them into spaces in attribute
    // values; text() lets them through itself.
    return c >= 0x20 && c < 0xFFFE && !QChar::isSurrogate(c);
}

// A missing attribute gives a null view, which reads as an empty colour and as the number 0.
QStringView attributeValue(const Attributes &attributes, QLatin1StringView name)
{
    for (const auto &attribute : attributes) {
        if (attribute.first == name) {
            return attribute.second;
        }
    }
    return QStringView();
}

// One pass over the markup of the rows, from a position of the envelope on.
class Scan
{
public:
    // Keeps only a pointer into the text, and the attribute views point there too, so the text
    // must outlive both.
    Scan(QStringView text, qsizetype position)
        : m_d(text.utf16())
        , m_n(text.size())
        , m_p(position)
    {
    }

    qsizetype position() const { return m_p; }

    // The attributes of a start tag up to its end; selfClosing tells "/>" from ">".
    bool attributes(Attributes &attributes, bool &selfClosing)
    {
        attributes.clear();
        for (;;) {
            // Remembered to see whether a blank was skipped: in A="1"B="2" the second name starts
            // right at this position and the tag is refused.
            const qsizetype before = m_p;
            skipBlanks();
            if (m_p < m_n && m_d[m_p] == u'>') {
                ++m_p;
                selfClosing = false;
                return true;
            }
            if (m_p + 1 < m_n && m_d[m_p] == u'/' && m_d[m_p + 1] == u'>') {
                m_p += 2;
                selfClosing = true;
                return true;
            }
            // An attribute follows a blank.
            if (m_p == before || m_p >= m_n || !isNameStart(m_d[m_p])) {
                return false;
            }
            const qsizetype nameStart = m_p;
            while (m_p < m_n && isNameChar(m_d[m_p])) {
                ++m_p;
            }
            const QStringView name(m_d + nameStart, m_p - nameStart);
            skipBlanks();
            if (m_p >= m_n || m_d[m_p] != u'=') {
                return false;
            }
            ++m_p;
            skipBlanks();
            if (m_p >= m_n || (m_d[m_p] != u'"' && m_d[m_p] != u'\'')) {
                return false;
            }
            // The value runs to the same kind of quote, so the other kind may stand inside it.
            const char16_t quote = m_d[m_p++];
            const qsizetype valueStart = m_p;
            while (m_p < m_n && m_d[m_p] != quote) {
                // A "<" or "&" ends the scan here, so an accepted value can be used as it stands,
                // with nothing to decode.
                if (!plainCharacter(false)) {
                    return false;
                }
            }
            if (m_p >= m_n) {
                return false;
            }
            const QStringView value(m_d + valueStart, m_p - valueStart);
            ++m_p;
            // A repeated attribute is not well-formed XML, so it is left to the XML reader to
            // reject.
            for (const auto &known : std::as_const(attributes)) {
                if (known.first == name) {
                    return false;
                }
            }
            attributes.append({name, value});
        }
    }

    // The rows up to the end tag of ROWS; the position is then that of "</ROWS".
    bool rows(QList<Row> &rows)
    {
        Attributes attributes;
        bool selfClosing = false;
        qsizetype columns = 0;
        for (;;) {
            skipBlanks();
            // Only looks ahead: the position stays on "</ROWS", where scan() ends the cut and then
            // calls closeTag(). Any other end tag falls through to openTag() and fails.
            if (at(QLatin1StringView("</")) && closesAfterName(rowsName)) {
                return true;
            }
            if (!openTag(rowName) || !this->attributes(attributes, selfClosing)) {
                return false;
            }
            Row row;
            // SUBSCRIPT counts from 1, so "1" gives row 0 and a missing one gives -1.
            row.row = attributeValue(attributes, subscriptAttribute).toInt() - 1;
            row.rowBackground = attributeValue(attributes, backgroundAttribute).toString();
            row.rowForeground = attributeValue(attributes, foregroundAttribute).toString();
            row.coloured = !row.rowBackground.isEmpty() || !row.rowForeground.isEmpty();
            row.values.reserve(columns);
            // rowContent() reuses the attribute list for VS and V, so the ROW's own values must
            // have been copied out before this call.
            if (!selfClosing && !rowContent(row, attributes)) {
                return false;
            }
            // Also run for a self-closing ROW, which becomes a row without values.
            ArrayRowsExtractor::finishRow(row);
            columns = row.values.size();
            rows.append(std::move(row));
        }
    }

    bool closeTag(QLatin1StringView name)
    {
        if (!at(QLatin1StringView("</")) || !closesAfterName(name)) {
            return false;
        }
        // Steps over "</" and the name. Blanks may follow before the ">", as in "</V >".
        m_p += 2 + name.size();
        skipBlanks();
        if (m_p >= m_n || m_d[m_p] != u'>') {
            return false;
        }
        ++m_p;
        return true;
    }

private:
    // The content of a ROW after its start tag, its end tag included: nothing, or one VS of V elements.
    bool rowContent(Row &row, Attributes &attributes)
    {
        skipBlanks();
        if (at(QLatin1StringView("</"))) {
            // Only the ROW's own end tag may follow directly; such a row has no values.
            return closeTag(rowName);
        }
        bool selfClosing = false;
        if (!openTag(cellsName) || !this->attributes(attributes, selfClosing)) {
            return false;
        }
        // Not entered for a self-closing VS; the end tag of ROW is still required afterwards.
        while (!selfClosing) {
            skipBlanks();
            if (at(QLatin1StringView("</"))) {
                if (!closeTag(cellsName)) {
                    return false;
                }
                break;
            }
            bool empty = false;
            if (!openTag(valueName) || !this->attributes(attributes, empty)) {
                return false;
            }
            // Called before the value is appended, since it takes the number of values so far as
            // the index of this cell.
            ArrayRowsExtractor::addCellColors(row, attributeValue(attributes, backgroundAttribute),
                                              attributeValue(attributes, foregroundAttribute));
            QString value;
            if (!empty && (!text(value) || !closeTag(valueName))) {
                return false;
            }
            // A self-closing or blank V appends an empty value, so the following ones keep their
            // columns.
            row.values.append(value);
        }
        skipBlanks();
        // Anything behind the first VS other than blanks and the end tag, such as a second VS,
        // makes the scan give up.
        return closeTag(rowName);
    }

    // The text of a V up to the next tag, the predefined entity references resolved. A text that is
    // blank reads as none, as the element tree drops it.
    bool text(QString &value)
    {
        const qsizetype start = m_p;
        // Start of the stretch not yet copied. For "a&amp;b" the loop appends "a" and "&", sets
        // this behind the ";", and the "b" is appended after the loop.
        qsizetype copied = start;
        bool decoded = false;
        while (m_p < m_n && m_d[m_p] != u'<') {
            const char16_t c = m_d[m_p];
            if (c == u'&') {
                char16_t resolved = 0;
                const qsizetype length = entity(&resolved);
                if (length == 0) {
                    // Numeric and self-defined references end up here, since their meaning is left
                    // to the XML reader.
                    return false;
                }
                value.append(QStringView(m_d + copied, m_p - copied));
                value.append(QChar(resolved));
                decoded = true;
                m_p += length;
                copied = m_p;
                continue;
            }
            // XML forbids this sequence in text, though a single ">" is allowed and passes.
            if (c == u']' && m_p + 2 < m_n && m_d[m_p + 1] == u']' && m_d[m_p + 2] == u'>') {
                return false;
            }
            // Both are below 0x20 and would be refused by plainCharacter(), yet in text they stand
            // for themselves.
            if (c == u'\t' || c == u'\n') {
                ++m_p;
                continue;
            }
            if (!plainCharacter(true)) {
                return false;
            }
        }
        // The text ran out without a tag, so the V is never closed.
        if (m_p >= m_n) {
            return false;
        }
        if (decoded) {
            value.append(QStringView(m_d + copied, m_p - copied));
        } else {
            // Without references the whole stretch is copied in one go, which is the usual case
            // and the cheap one.
            value = QStringView(m_d + start, m_p - start).toString();
        }
        // Only wholly blank text is dropped; " x " keeps its blanks, because the trimmed view
        // serves the test alone.
        if (QStringView(value).trimmed().isEmpty()) {
            value = QString();
        }
        return true;
    }

    // The length of the predefined entity reference at the position, its character in resolved; 0 for any
    // other reference.
    qsizetype entity(char16_t *resolved) const
    {
        // Each entry includes its semicolon, so "&amp" without one does not match and yields 0.
        static const struct
        {
            QLatin1StringView reference;
            char16_t character;
        } predefined[] = {{QLatin1StringView("&amp;"), u'&'},
                          {QLatin1StringView("&lt;"), u'<'},
                          {QLatin1StringView("&gt;"), u'>'},
                          {QLatin1StringView("&quot;"), u'"'},
                          {QLatin1StringView("&apos;"), u'\''}};
        const QStringView rest(m_d + m_p, m_n - m_p);
        for (const auto &entry : predefined) {
            if (rest.startsWith(entry.reference)) {
                *resolved = entry.character;
                return entry.reference.size();
            }
        }
        return 0;
    }

    // Steps over one plain character (a surrogate pair counts as one); false for anything else, and, in
    // an attribute value, for markup and references.
    bool plainCharacter(bool inText)
    {
        const char16_t c = m_d[m_p];
        // A high surrogate without its low half skips this branch and is then refused by
        // isPlainCharacter().
        if (QChar::isHighSurrogate(c) && m_p + 1 < m_n && QChar::isLowSurrogate(m_d[m_p + 1])) {
            m_p += 2;
            return true;
        }
        if (!isPlainCharacter(c) || (!inText && (c == u'<' || c == u'&'))) {
            return false;
        }
        ++m_p;
        return true;
    }

    // The length is tested first, so no view reaches past the end of the text.
    bool at(QLatin1StringView what) const
    {
        return m_p + what.size() <= m_n && QStringView(m_d + m_p, what.size()) == what;
    }

    // "</" then the name, not followed by a name character.
    bool closesAfterName(QLatin1StringView name) const
    {
        const qsizetype end = m_p + 2 + name.size();
        // Does not test the "</" itself, so callers check it with at() first. The character behind
        // the name must exist and end it: "</ROWSET>" does not close ROWS.
        return end < m_n && QStringView(m_d + m_p + 2, name.size()) == name && !isNameChar(m_d[end]);
    }

    // On success the position is right behind the name, where attributes() takes over; on failure
    // it is unchanged. The check behind the name keeps "<ROWS" from passing as ROW and "<VS" as V.
    bool openTag(QLatin1StringView name)
    {
        const qsizetype end = m_p + 1 + name.size();
        if (end >= m_n || m_d[m_p] != u'<' || QStringView(m_d + m_p + 1, name.size()) != name ||
            isNameChar(m_d[end])) {
            return false;
        }
        m_p = end;
        return true;
    }

    void skipBlanks()
    {
        while (m_p < m_n && isBlank(m_d[m_p])) {
            ++m_p;
        }
    }

    const char16_t *m_d;
    qsizetype m_n;
    qsizetype m_p;
};

} // namespace

bool ArrayRowsScanner::scan(const QString &envelope, ArrayRowsExtractor::Result &result,
                            QList<qsizetype> &positions)
{
    // Clears what a previous call left. After false, rowsBlocks may hold the rows of elements
    // scanned before the failure, but extracted stays false and the text empty.
    result = ArrayRowsExtractor::Result();
    positions.clear();
    const QStringView text(envelope);
    const QLatin1StringView open("<ROWS");
    struct Span
    {
        qsizetype start;
        qsizetype end;
    };
    QList<Span> spans;
    qsizetype from = 0;
    for (;;) {
        // Matches upper case only and looks at plain characters, so a hit may also lie inside a
        // comment or a CDATA section.
        const qsizetype hit = text.indexOf(open, from);
        if (hit < 0) {
            break;
        }
        const qsizetype afterName = hit + open.size();
        if (afterName >= text.size()) {
            return false;
        }
        // The colon is tested separately because isNameChar() leaves it out: both "<ROWSET" and
        // "<ROWS:x" are other names.
        if (isNameChar(text.at(afterName).unicode()) || text.at(afterName) == u':') {
            // Another element whose name starts with ROWS.
            from = afterName;
            continue;
        }
        Scan scan(text, afterName);
        Attributes attributes;
        bool selfClosing = false;
        if (!scan.attributes(attributes, selfClosing)) {
            return false;
        }
        // For a self-closing ROWS start and end are the same, so nothing is cut, yet it still gets
        // a list and a position. The three lists thus stay in step.
        const qsizetype start = scan.position();
        QList<Row> rows;
        if (!selfClosing && !scan.rows(rows)) {
            return false;
        }
        // Must be taken before closeTag() moves on, or the end tag would be cut out with the
        // content.
        const qsizetype end = scan.position();
        if (!selfClosing && !scan.closeTag(rowsName)) {
            return false;
        }
        spans.append(Span{start, end});
        result.rowsBlocks.append(std::move(rows));
        // Continues behind the whole element, so the spans come out ascending and without overlap,
        // as the copying below needs.
        from = scan.position();
    }
    if (spans.isEmpty()) {
        // No ROWS is a success with nothing taken out: extracted is false and the text is left
        // empty.
        return true;
    }
    qsizetype kept = envelope.size();
    for (const Span &span : std::as_const(spans)) {
        kept -= span.end - span.start;
    }
    result.text.reserve(kept);
    qsizetype copied = 0;
    for (const Span &span : std::as_const(spans)) {
        result.text.append(text.sliced(copied, span.start - copied));
        // The length so far is the offset behind the start tag in the shortened text. In
        // "<A><ROWS><ROW/></ROWS></A>" the cut runs from 9 to 15 and the position is 9; a later
        // start tag ending at 40 in the envelope would get 34, as 6 characters are gone.
        positions.append(result.text.size());
        copied = span.end;
    }
    // Adds what follows the last cut, beginning with its "</ROWS" or, after a self-closing one,
    // with whatever comes next.
    result.text.append(text.sliced(copied));
    result.extracted = true;
    return true;
}
