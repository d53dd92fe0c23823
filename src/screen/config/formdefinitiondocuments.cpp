/*
 * Parses icon and shortcut text and feeds both into one Actions object held by the form's
 * FormActions. An icon document starts a new set of definitions, and a shortcut document adds to
 * the current one.
 */
#include "screen/config/formdefinitiondocuments.h"

#include "core/text/peerxml.h"
#include "forms/actions/formactions.h"
#include "widgets/actions/actions.h"

#include <QDebug>
#include <QDomDocument>

QDomDocument parseDefinitionText(const QString &documentText, const char *kind)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!NYX::setPeerXmlContent(document, documentText, &message, &line, &column)) {
        qWarning().noquote() << QStringLiteral("%1 document not fully read: %2 (line %3, column %4)")
                                    .arg(QLatin1String(kind), message)
                                    .arg(line)
                                    .arg(column);
    }
    // A parse error is only logged; the caller still gets the document in whatever state the
    // parser left it.
    return document;
}

void readIconDocument(QWidget *form, FormActions &formActions, const QString &documentText)
{
    auto *definitions = new Actions(form);
    formActions.setDefinitions(definitions);
    definitions->parseFile(parseDefinitionText(documentText, "Icon"));
}

void readShortcutDocument(FormActions &formActions, const QString &documentText)
{
    // Definitions must already be set, since the pointer is used unchecked.
    formActions.definitions()->parseFile(parseDefinitionText(documentText, "Shortcut"));
}
