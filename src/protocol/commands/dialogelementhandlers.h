#pragma once

#include "protocol/xml/xmlnode.h"

#include <QString>
#include <QStringList>

class QObject;
class ElementHandlerHost;

// The dialog element handlers of the protocol handler: each reads the child structure of one command
// element and turns it into an ordered series of queued slot calls on the current screen controller
// (options, field list, events, values, and at the end the wait for the user). They run on the protocol
// worker thread and never touch a widget. ProtocolHandler owns one and passes itself as the host.
class DialogElementHandlers
{
public:
    explicit DialogElementHandlers(ElementHandlerHost &host);

    // CONSTRUCT: options, then one setFieldEnabled per FIELD (focus on the first child node only).
    void handleConstructElement(const XmlNode &domNode);
    // INPUT (attribute 0 from the adapter): options, action menu, then the fields with the attribute.
    void handleInputElement(const XmlNode &domNode, int attribute);
    // DISPLAYARRAY, INPUTARRAY and the ROWS of WAITFOREVENT: options, screen record, rows and colours.
    void handleDisplayArrayElement(const XmlNode &domNode, const QString &parentNodeName);
    // DISPLAYTO and the values of WAITFOREVENT: setFieldBuffer by names or by position.
    void handleDisplayToElement(const XmlNode &domNode, const QString &parentNodeName);
    // The 4GL events of a dialog statement: one setEvent each; nested EVENTS are walked.
    void handleEventsElement(const XmlNode &domNode);
    // MENU and OPENMENU: the menu, its commands and actions, nested groups included.
    void handleMenuElement(const XmlNode &domNode);
    // WAITFOREVENT: rows or values first, then waitForEvent or batchEventConsumed. An ERR attribute ends
    // only the current program (see ElementHandlerHost::abandonCurrentProgram).
    void handleWaitForEventElement(const XmlNode &domNode);
    // PROGRAMSTARTUP: the program's ENV pairs, then the "pics" search paths.
    void handleStartup(const XmlNode &domNode);

    // The field names collected by CONSTRUCT and INPUT; emptied only at a FIELDLIST element.
    const QStringList &fieldOrderList() const { return m_fieldOrderList; }

private:
    QObject *controller() const;

    ElementHandlerHost &m_host;
    QStringList m_fieldOrderList;
};
