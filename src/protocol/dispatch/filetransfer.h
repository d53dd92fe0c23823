#pragma once

#include "protocol/xml/xmlnode.h"

#include <QByteArray>
#include <QString>

class DispatchHost;
class SettingsUploadState;

// Files between the program and the client, as Base64 text inside protocol elements. FILE brings a file:
// the documents that shape the program's windows are applied at once, and every file but a start menu
// is written into the exchange folder (a settings.ini into the settings folder). REQUESTFILE sends a
// file of the exchange folder, the settings.ini or a file the user picked back in FILEREQUEST pieces.
// Runs on the protocol worker thread.
class FileTransfer
{
public:
    FileTransfer(DispatchHost &host, SettingsUploadState &upload);

    // The FILE command.
    void receiveFile(const XmlElement &element);
    // The REQUESTFILE command.
    void requestFile(const XmlElement &element);

    // Writes the Base64 content of a FILE element. An empty fileName takes the element's NAME (its
    // file-name part, in the exchange folder or the settings folder); a given one is used as it is.
    bool saveFile(const XmlNode &domNode, const QString &fileName);

    // Sends the named file in FILEREQUEST pieces; a file that may not be sent, is missing or unreadable
    // goes out as one empty piece. False only for a null name (nothing sent).
    bool sendFile(const QString &name);

private:
    QString receivedFilePath(const XmlElement &element) const;
    bool settingsPushBlocked() const;
    QByteArray readSendableFile(const QString &name) const;

    DispatchHost &m_host;
    SettingsUploadState &m_upload;
};
