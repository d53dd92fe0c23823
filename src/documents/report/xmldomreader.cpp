/*
 * Turns the tokens of a QXmlStreamReader into a QDomDocument, node by node. The local variable
 * current is the node that takes the next child: a start tag appends an element and steps into it,
 * an end tag steps back to the parent, and depth counts the open elements so that nesting can be
 * bounded. readFile() loads the bytes and passes them to read(). On a parse or file error both
 * hand back an empty document and, when error is given, a message.
 */
#include "documents/report/xmldomreader.h"

#include "core/text/peerxml.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

namespace {

QString withPosition(const QString &message, const QXmlStreamReader &reader)
{
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(message)
        .arg(reader.lineNumber())
        .arg(reader.columnNumber());
}

} // namespace

bool XmlDomReader::read(const QByteArray &text, QDomDocument *document, QString *error)
{
    *document = QDomDocument();
    QXmlStreamReader reader(text);
    // A prefix used without a declaration is then no error either.
    reader.setNamespaceProcessing(false);
    // The root element at 1.
    int depth = 0;
    // The document's own node exists once its first node has been created: until then (null) children go
    // to the document.
    QDomNode current;
    const auto append = [&](const QDomNode &node) {
        return current.isNull() ? document->appendChild(node) : current.appendChild(node);
    };
    // atEnd() is also true after an error, so the loop ends there and hasError() below tells the
    // two cases apart.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // The version is empty when the text has no XML declaration; none is added then.
            if (!reader.documentVersion().isEmpty()) {
                // Written back as UTF-8 whatever the text was.
                QString declaration = QStringLiteral("version=\"%1\" encoding=\"UTF-8\"")
                                          .arg(reader.documentVersion().toString());
                if (reader.isStandaloneDocument())
                    declaration += QStringLiteral(" standalone=\"yes\"");
                document->appendChild(
                    document->createProcessingInstruction(QStringLiteral("xml"), declaration));
            }
            break;
        case QXmlStreamReader::StartElement: {
            // The check comes before the element is created: depth NYX::maxDomDepth is still
            // accepted, the next level is not.
            if (++depth > NYX::maxDomDepth) {
                // The tree built so far stops at the bound; it goes as a whole.
                if (error)
                    *error = withPosition(NYX::xmlTooDeepMessage(NYX::maxDomDepth), reader);
                *document = QDomDocument();
                return false;
            }
            QDomElement element = document->createElement(reader.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations()) {
                const QString prefix = declaration.prefix().toString();
                element.setAttribute(prefix.isEmpty() ? QStringLiteral("xmlns")
                                                      : QStringLiteral("xmlns:") + prefix,
                                     declaration.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            current = append(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            // After the root's end tag this is the document node, so later comments go there, and
            // white space fails the isElement() test below.
            current = current.parentNode();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text outside the document element (white space between the declaration and the root) is
            // no part of the tree.
            if (current.isElement()) {
                // A CDATA section stays a node of its own kind, so that saving the tree writes it
                // back as one.
                if (reader.isCDATA())
                    current.appendChild(document->createCDATASection(reader.text().toString()));
                else
                    current.appendChild(document->createTextNode(reader.text().toString()));
            }
            break;
        case QXmlStreamReader::Comment:
            append(document->createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(document->createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                         reader.processingInstructionData().toString()));
            break;
        // Other tokens, a DOCTYPE for example, leave no node in the tree.
        default:
            break;
        }
    }
    // Text cut off in the middle counts as an error too, so a partly built tree is not handed out.
    if (reader.hasError()) {
        if (error)
            *error = withPosition(reader.errorString(), reader);
        *document = QDomDocument();
        return false;
    }
    return document->documentElement().isElement();
}

bool XmlDomReader::readFile(const QString &path, QDomDocument *document, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        *document = QDomDocument();
        return false;
    }
    return read(file.readAll(), document, error);
}
