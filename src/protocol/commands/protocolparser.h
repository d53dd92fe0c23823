#pragma once

#include "protocol/xml/xmlnode.h"

#include <QObject>
#include <QString>

class IProtocolCallbacks;

// Turns one command element of an envelope's COMMANDS into one call on IProtocolCallbacks. Tags are
// matched after upper-casing; attribute names are exact; missing attributes take fixed defaults and
// texts that are not numbers read as 0. The parser keeps no protocol state and runs only on the protocol
// worker thread of its connection.
class ProtocolParser : public QObject
{
    Q_OBJECT

public:
    explicit ProtocolParser(QObject *parent = nullptr);

    // Not owned; null until set.
    void setCallbacks(IProtocolCallbacks *callbacks);
    IProtocolCallbacks *callbacks() const { return m_callbacks; }

    // True when the command was handled. False when the caller must pass it to its own dispatcher: no
    // callbacks set, a keyword outside the parser's table, or a FRONTCALL the callbacks did not answer.
    bool handleCommandElement(const XmlElement &element);

    // The content of an XMLFORM element: text holding "<" is XML already and comes back unchanged;
    // otherwise it is Base64 of UTF-8, and a text that decodes to nothing comes back unchanged.
    static QString decodeFormText(const QString &text);
    // The text of a FORM element handed on to the form builder: a document of type FORM holding a deep
    // copy of the element, one blank of indentation per level.
    static QString formDocumentText(const XmlElement &form);

private:
    IProtocolCallbacks *m_callbacks = nullptr;
};
