// Arbitrary received bytes through what a protocol run does before dispatching: handshake recognition,
// framing, decoding, the two repair passes, the DOM parse (held against a fresh document's), and the
// incident helpers for frames with replaced characters; replies built from the input go through the
// one-line rewrite and the password mask. Invariants that fail abort the run.
#include "protocol/engine/envelopeframer.h"
#include "protocol/engine/envelopeparser.h"
#include "protocol/engine/handshake.h"
#include "protocol/engine/replyline.h"
#include "protocol/repair/framerepair.h"
#include "protocol/repair/xmlcontrolcharreport.h"
#include "protocol/repair/xmlrepair.h"
#include "protocol/trace/passwordfieldmask.h"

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

void checkFrame(QByteArrayView frame, EnvelopeParser &parser, PasswordFieldMask &mask)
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

    // The connection's parser (one reader for every frame) reads what a fresh document reads, and fails
    // with the same error at the same place.
    QDomDocument document;
    QList<ArrayRowsExtractor::ElementRows> rows;
    EnvelopeParser::Error error;
    const bool parsed = parser.parse(repaired.text, document, rows, &error);
    QDomDocument fresh;
    QString freshMessage;
    int freshLine = 0;
    int freshColumn = 0;
    const bool freshParsed = fresh.setContent(repaired.text, &freshMessage, &freshLine, &freshColumn);
    require(parsed == freshParsed, "the parser accepts what a fresh document accepts");
    if (!parsed) {
        require(error.message == freshMessage && error.line == freshLine && error.column == freshColumn,
                "the same error at the same place");
        require(rows.isEmpty(), "no rows of a frame that does not parse");
        return;
    }
    if (rows.isEmpty()) {
        require(document.toString() == fresh.toString(), "the same document");
    }
    const QDomElement commands = document.documentElement().firstChildElement(QStringLiteral("COMMANDS"));
    for (QDomElement command = commands.firstChildElement(); !command.isNull();
         command = command.nextSiblingElement()) {
        mask.learn(command);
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
    for (const QByteArrayView frame : cut.frames) {
        require(frame.data() == bytes.data() + covered, "frames follow each other without gaps");
        covered += frame.size();
        checkFrame(frame, parser, mask);
    }
    require(covered == cut.consumed, "frames cover the consumed bytes");
    require(bytes.sliced(cut.consumed).indexOf(EnvelopeFramer::closingTag) < 0, "no closing tag left over");

    // The same bytes as a reply.
    const QString reply = QString::fromUtf8(bytes);
    const QString line = ReplyLine::toOneLine(reply);
    require(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), "a reply is one line");
    mask.masked(line);
    return 0;
}
