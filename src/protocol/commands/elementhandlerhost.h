#pragma once

#include "protocol/commands/arrayrowbatch.h"
#include "protocol/xml/xmlnode.h"

#include <QList>
#include <QString>

class QObject;

// What the dialog element handlers need of the protocol handler that owns them. ProtocolHandler
// implements it. Every function is called on the protocol worker thread, while an envelope is processed.
class ElementHandlerHost
{
public:
    virtual ~ElementHandlerHost() = default;

    // The screen controller (a ScreenHandler on the GUI thread) of the envelope being processed; null
    // between envelopes. The handlers reach it only by queued calls of its slots by name.
    virtual QObject *currentController() const = 0;

    // Replaces the connection's server code set (the DB_LOCALE of the program's start-up environment);
    // the reply encoders read it.
    virtual void setServerCodeSet(const QString &codeSet) = 0;

    // Stores one ENV pair of the current program's PROGRAMSTARTUP (the controller's start-up
    // environment). Only the worker reads it back (A4GL_VERSION, XML_VERSION for the settings sync).
    virtual void setStartupEnvironmentValue(const QString &name, const QString &value) = 0;

    // Re-registers the search paths of the file-name prefix "pics" (working folder's "pics" and "images"
    // folders, then the registered paths, then the resources), as the screen controller's setSearchPaths.
    virtual void refreshPicsSearchPaths() = 0;

    // The current program has been told to end itself after a fatal protocol error (the controller got
    // the queued call "programFatalError"(QString title, QString text) and closes its own windows). The
    // handler skips the rest of the envelope and forgets the program's controller; other programs of the
    // connection go on.
    virtual void abandonCurrentProgram() = 0;

    // The rows of a ROWS element that were taken out of the envelope before it was read into a tree (the
    // element itself is then empty). False when the element's rows are in the tree.
    virtual bool extractedRows(const XmlElement &rowsElement, QList<ArrayRowBatch::Row> &rows) const
    {
        Q_UNUSED(rowsElement)
        Q_UNUSED(rows)
        return false;
    }
};
