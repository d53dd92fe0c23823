// Arbitrary received bytes through what a protocol run does before dispatching: handshake recognition,
// framing, decoding, the two repair passes, the DOM parse and the compact element tree (both held against
// a fresh document's), the rows of array statements (held against the reader-based extraction), and the
// incident helpers for frames with replaced characters; replies built from
// the input go through the one-line rewrite and the password mask. Invariants that fail abort the run.
#include "core/text/peerxml.h"
#include "protocol/engine/envelopeframer.h"
#include "protocol/engine/envelopeparser.h"
#include "protocol/engine/handshake.h"
#include "protocol/engine/replyline.h"
#include "protocol/repair/framerepair.h"
#include "protocol/repair/xmlcontrolcharreport.h"
#include "protocol/repair/xmlrepair.h"
#include "protocol/trace/passwordfieldmask.h"
#include "protocol/xml/xmlnesting.h"
#include "protocol/xml/xmltreereader.h"

#include <QDomDocument>
#include <QDomElement>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The compact tree's elements answer as the DOM's: names, attributes, texts, children in order.
void requireSameElements(const XmlElement &element, const QDomElement &dom)
{
    require(element.tagName() == dom.tagName(), "the same tag name");
    require(element.attributeCount() == dom.attributes().count(), "the same number of attributes");
    for (int i = 0; i < element.attributeCount(); ++i) {
        require(element.attribute(element.attributeName(i)) == dom.attribute(element.attributeName(i)),
                "the same attribute value");
    }
    require(element.text() == dom.text(), "the same text");
    XmlElement child = element.firstChildElement();
    QDomElement domChild = dom.firstChildElement();
    for (; !child.isNull() && !domChild.isNull();
         child = child.nextSiblingElement(), domChild = domChild.nextSiblingElement()) {
        requireSameElements(child, domChild);
    }
    require(child.isNull() && domChild.isNull(), "the same child elements");
}

void checkFrame(QByteArrayView frame, EnvelopeParser &parser, XmlTreeReader &treeReader,
                PasswordFieldMask &mask)
{
    require(frame.endsWith(EnvelopeFramer::closingTag), "a frame ends with the closing tag");
    const QString text = QString::fromUtf8(frame);
    const RepairedFrame repaired = RepairedFrame::repair(text);
    require((repaired.replacedCount == 0) == (repaired.firstReplacement < 0), "count and position agree");
    require(repaired.firstReplacement < repaired.text.size(), "position inside the repaired text");
    require(repaired.replacedCount > 0 || repaired.text == repaired.beforeControlPass, "nothing replaced");
    // A second pass finds nothing left to replace.
    require(NYX::replaceXmlForbiddenChars(repaired.text).count == 0, "the control pass is complete");

    if (repaired.replacedCount > 0) {
        NYX::locateXmlPosition(repaired.text, repaired.firstReplacement);
        NYX::escapeForIncident(repaired.beforeControlPass, repaired.firstReplacement, 60, 60);
        NYX::forbiddenCodePointList(repaired.beforeControlPass);
        repaired.excerptNearFirstReplacement();
    }

    // Nesting: an envelope deeper than the handlers go is refused with its own error, and no DOM is built
    // of a document too deep for it (not even here).
    int deepLine = 0;
    int deepColumn = 0;
    const bool withinEnvelopeDepth =
        NYX::xmlNestsWithin(repaired.text, XmlNesting::maxEnvelopeDepth, &deepLine, &deepColumn);
    const bool withinDomDepth = NYX::xmlNestsWithin(repaired.text, NYX::maxDomDepth);

    // The connection's parser (one reader for every frame) reads what a fresh document reads, and fails
    // with the same error at the same place.
    XmlTree document;
    QList<ArrayRowsExtractor::ElementRows> rows;
    EnvelopeParser::Error error;
    const bool parsed = parser.parse(repaired.text, document, rows, &error);
    if (!withinEnvelopeDepth) {
        require(!parsed && rows.isEmpty(), "an envelope nested too deep is refused");
        require(error.message == NYX::xmlTooDeepMessage(XmlNesting::maxEnvelopeDepth) &&
                    error.line == deepLine && error.column == deepColumn,
                "refused for its nesting, where it goes too deep");
    }
    XmlTree tree;
    QString treeMessage;
    int treeLine = 0;
    int treeColumn = 0;
    const bool treeRead = treeReader.read(repaired.text, tree, &treeMessage, &treeLine, &treeColumn);
    if (!withinDomDepth) {
        require(treeRead || treeMessage == NYX::xmlTooDeepMessage(NYX::maxDomDepth),
                "a document too deep for the DOM is read plain or refused for its nesting");
        return;
    }
    QDomDocument fresh;
    QString freshMessage;
    int freshLine = 0;
    int freshColumn = 0;
    const bool freshParsed = fresh.setContent(repaired.text, &freshMessage, &freshLine, &freshColumn);
    if (withinEnvelopeDepth) {
        require(parsed == freshParsed, "the parser accepts what a fresh document accepts");
    }

    // The compact tree (one reader for every frame) accepts, fails and reads as a fresh document.
    require(treeRead == freshParsed, "the tree accepts what a fresh document accepts");
    if (freshParsed) {
        if (fresh.doctype().isNull()) {
            require(tree.toDomDocument().toString() == fresh.toString(), "the tree holds the same document");
        }
        requireSameElements(tree.documentElement(), fresh.documentElement());
    } else {
        require(treeMessage == freshMessage && treeLine == freshLine && treeColumn == freshColumn,
                "the tree fails with the same error at the same place");
    }
    if (!withinEnvelopeDepth) {
        return;
    }
    if (!parsed) {
        require(error.message == freshMessage && error.line == freshLine && error.column == freshColumn,
                "the same error at the same place");
        require(rows.isEmpty(), "no rows of a frame that does not parse");
        return;
    }
    if (rows.isEmpty()) {
        // The tree leaves a document type out.
        if (fresh.doctype().isNull()) {
            require(document.toDomDocument().toString() == fresh.toString(), "the same document");
        }
        requireSameElements(document.documentElement(), fresh.documentElement());
    }
    // The rows scanned straight out of the text are those the reader-based extraction takes out.
    ArrayRowsExtractor::Result extracted = ArrayRowsExtractor::extract(repaired.text);
    QList<ArrayRowsExtractor::ElementRows> readerRows;
    XmlTree cut;
    if (extracted.extracted && cut.setContent(extracted.text)) {
        require(ArrayRowsExtractor::assign(cut, extracted, readerRows), "the extracted rows fit their tree");
    }
    require(readerRows.size() == rows.size(), "as many row blocks as the reader takes out");
    for (qsizetype block = 0; block < rows.size(); ++block) {
        const QList<ArrayRowBatch::Row> &mine = rows.at(block).second;
        const QList<ArrayRowBatch::Row> &theirs = readerRows.at(block).second;
        require(mine.size() == theirs.size(), "as many rows as the reader takes out");
        for (qsizetype i = 0; i < mine.size(); ++i) {
            const ArrayRowBatch::Row &a = mine.at(i);
            const ArrayRowBatch::Row &b = theirs.at(i);
            require(a.row == b.row && a.values == b.values && a.cellBackgrounds == b.cellBackgrounds &&
                        a.cellForegrounds == b.cellForegrounds && a.rowBackground == b.rowBackground &&
                        a.rowForeground == b.rowForeground && a.coloured == b.coloured,
                    "the same row as the reader takes out");
        }
    }

    const XmlElement commands = document.documentElement().firstChildElement(QStringLiteral("COMMANDS"));
    for (XmlElement command = commands.firstChildElement(); !command.isNull();
         command = command.nextSiblingElement()) {
        mask.learn(command.tagName().toUpper(), command);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Handshake::recognize(bytes);

    const EnvelopeFramer::Frames cut = EnvelopeFramer::cut(bytes);
    require(cut.consumed >= 0 && cut.consumed <= bytes.size(), "consumed within the input");
    qsizetype covered = 0;
    PasswordFieldMask mask;
    EnvelopeParser parser;
    XmlTreeReader treeReader;
    for (const QByteArrayView frame : cut.frames) {
        require(frame.data() == bytes.data() + covered, "frames follow each other without gaps");
        covered += frame.size();
        checkFrame(frame, parser, treeReader, mask);
    }
    require(covered == cut.consumed, "frames cover the consumed bytes");
    require(bytes.sliced(cut.consumed).indexOf(EnvelopeFramer::closingTag) < 0, "no closing tag left over");

    // The same bytes as a reply.
    const QString reply = QString::fromUtf8(bytes);
    const QString lines = ReplyLine::toLines(reply);
    require(!lines.contains(QLatin1Char('\r')), "no carriage return leaves");
    // Line feeds only separate the elements of a batch, each of which stands on its line alone.
    if (lines.contains(QLatin1Char('\n'))) {
        require(ReplyLine::elementLines(lines) == lines.split(QLatin1Char('\n')), "one element per line");
    }
    mask.masked(lines);
    return 0;
}
