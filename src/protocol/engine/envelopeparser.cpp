/*
 * Reads an envelope's text into an element tree and keeps the rows of array statements beside it.
 * parse first tries parseDirect, which scans the rows out and checks their places while the rest
 * is read. If that fails for whatever reason, it goes the general way: depth check, extraction,
 * reading, pairing, and at last a plain read of the whole text. Errors are reported only by the
 * general way.
 */
#include "protocol/engine/envelopeparser.h"

#include "core/text/peerxml.h"
#include "protocol/engine/arrayrowsscanner.h"
#include "protocol/xml/xmlnesting.h"

#include <QtDebug>

namespace {

// Depths of the elements, counted from the envelope's root at 1.
constexpr int commandsDepth = 2;
constexpr int commandDepth = 3;
constexpr int rowsDepth = 4;

// Confirms that the emptied ROWS elements are exactly those of the array statements, where the scan
// left them.
class EmptiedRowsCheck : public XmlTreeReader::StartTagObserver
{
public:
    explicit EmptiedRowsCheck(const QList<qsizetype> &positions)
        : m_positions(positions)
    {
    }

    // Called for each start tag; false rejects the direct reading. The flags follow document
    // order: an element at depth 2 decides for the commands below it, a command at depth 3 for its
    // ROWS at depth 4.
    bool startTag(int depth, QStringView name, qsizetype offsetAfterTag) override
    {
        if (depth == commandsDepth) {
            m_inCommands = name == QLatin1StringView("COMMANDS");
        } else if (depth == commandDepth) {
            m_arrayCommand = m_inCommands && ArrayRowsExtractor::carriesRows(name.toString().toUpper());
        } else if (depth == rowsDepth && m_arrayCommand && name == QLatin1StringView("ROWS")) {
            // The emptied elements must come in the order of the scan. With positions 120 and 300,
            // the first ROWS tag has to end at offset 120; another offset, or a third ROWS, is
            // refused.
            if (m_next >= m_positions.size() || m_positions.at(m_next) != offsetAfterTag) {
                return false;
            }
            ++m_next;
        }
        return true;
    }

    // Catches the opposite case, a scanned position for which no ROWS tag turned up.
    bool allSeen() const { return m_next == m_positions.size(); }

private:
    const QList<qsizetype> &m_positions;
    qsizetype m_next = 0;
    bool m_inCommands = false;
    bool m_arrayCommand = false;
};

} // namespace

EnvelopeParser::EnvelopeParser()
{
    m_reader.setMaxDepth(XmlNesting::maxEnvelopeDepth);
}

bool EnvelopeParser::parseDirect(const QString &text, XmlTree &document,
                                 QList<ArrayRowsExtractor::ElementRows> &rows)
{
    ArrayRowsExtractor::Result scanned;
    QList<qsizetype> positions;
    if (!ArrayRowsScanner::scan(text, scanned, positions)) {
        return false;
    }
    EmptiedRowsCheck check(positions);
    // Read into a local tree, so the caller's document stays untouched unless everything fits.
    XmlTree tree;
    if (!m_reader.readPlain(scanned.extracted ? scanned.text : text, tree, check) || !check.allSeen()) {
        return false;
    }
    if (scanned.extracted && !ArrayRowsExtractor::assign(tree, scanned, rows)) {
        rows.clear();
        return false;
    }
    document = tree;
    return true;
}

bool EnvelopeParser::parse(const QString &text, XmlTree &document,
                           QList<ArrayRowsExtractor::ElementRows> &rows, Error *error)
{
    rows.clear();
    if (parseDirect(text, document, rows)) {
        return true;
    }
    // Deeper than the handlers go: refused before rows are taken out or a tree is built.
    Error tooDeep;
    if (!NYX::xmlNestsWithin(text, XmlNesting::maxEnvelopeDepth, &tooDeep.line, &tooDeep.column)) {
        tooDeep.message = NYX::xmlTooDeepMessage(XmlNesting::maxEnvelopeDepth);
        if (error) {
            *error = tooDeep;
        }
        document = XmlTree();
        return false;
    }
    ArrayRowsExtractor::Result extract = ArrayRowsExtractor::extract(text, m_rowsReader);
    if (!extract.extracted) {
        return read(text, document, error);
    }
    if (read(extract.text, document, error)) {
        if (ArrayRowsExtractor::assign(document, extract, rows)) {
            return true;
        }
        qWarning("ProtocolHandler: the rows taken out of the envelope do not match its tree; read whole");
    }
    // Nothing of the failed attempt may remain. The whole text is read again, so that a reported
    // line and column count in the envelope itself and not in the shortened text.
    rows.clear();
    document = XmlTree();
    return read(text, document, error);
}

bool EnvelopeParser::read(const QString &text, XmlTree &document, Error *error)
{
    Error unused;
    Error &out = error ? *error : unused;
    // parse saw the envelope nest within the limit; taking its rows out nests nothing deeper.
    return m_reader.read(text, document, &out.message, &out.line, &out.column, XmlNesting::maxEnvelopeDepth);
}
