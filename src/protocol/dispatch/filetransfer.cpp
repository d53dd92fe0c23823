/*
 * Handles both directions of file traffic. A received FILE is first offered to the controller as a
 * document, then decoded and stored by saveFile under the path receivedFilePath derives; a request
 * is answered by reading the file whole and sending its pieces in order. The settings.ini takes
 * its own route: reads and writes of it hold settingsIniMutex, and a pending reset of the screen
 * forms keeps the server's copy out. The shared upload state is told once its snapshot has gone
 * out.
 */
#include "protocol/dispatch/filetransfer.h"

#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/serverinfo/clientfilenames.h"
#include "core/serverinfo/serverversion.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"
#include "core/text/peerxml.h"
#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/filerequestreply.h"
#include "protocol/dispatch/receiveddocument.h"
#include "protocol/dispatch/sendablefile.h"
#include "protocol/dispatch/settingsuploadstate.h"
#include "protocol/xml/xmlnode.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>

#include <cstdio>

using NYX::ControllerCall::post;

namespace {

constexpr char traceClass[] = "ProtocolHandler";
const QLatin1String settingsFileName("settings.ini");
const QLatin1String versionFileName("version.xml");

// The documents that FILE applies at once, by the ending of the name.
struct DocumentSlot
{
    const char *ending;
    const char *slot;
};
// Matched by a case-sensitive comparison with the end of the trimmed name. No ending is the end of
// another, so a name matches one entry at most.
constexpr DocumentSlot textDocuments[] = {
    {".4tb", "handleXMLToolBar"},
    {".4ad", "handleXMLActions"},
    {".4st", "handleXMLStyles"},
    {".4cf", "handleXMLColors"},
};

// Shared by the test before the lock and the one under it, so both leave the same trace.
void logSettingsPushBlocked()
{
    std::fprintf(stderr,
                 ">>> FILE settings.ini: screen forms were reset - not writing the server's copy over it\n");
    NYX::writeDiagnosticLog(QStringLiteral("startup.log"),
                            QStringLiteral("STARTUP settings.ini file push blocked by screenFormsReset"));
}

bool writeWhole(const QString &path, const QByteArray &content)
{
    // Written beside and renamed into place: a reader never sees half a file, and a link of that name is
    // replaced rather than followed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The result of write needs no test of its own: QSaveFile remembers a write error, and commit
    // then returns false and leaves the existing file as it was.
    file.write(content);
    return file.commit();
}

// An empty file and one that cannot be opened both give an empty array; only the opened flag tells
// them apart.
QByteArray readAll(const QString &path, bool *opened)
{
    QFile file(path);
    *opened = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return *opened ? file.readAll() : QByteArray();
}

} // namespace

FileTransfer::FileTransfer(DispatchHost &host, SettingsUploadState &upload)
    : m_host(host)
    , m_upload(upload)
{
}

// Delivery to the controller comes before saving and does not depend on it, so a document takes
// effect even if the disk write fails. A start menu returns early and is not stored.
void FileTransfer::receiveFile(const XmlElement &element)
{
    const QString name = element.attribute(QStringLiteral("NAME"));
    std::fprintf(stderr, ">>> FILE received: '%s'\n", name.toUtf8().constData());
    const QString trimmed = name.trimmed();
    QObject *controller = m_host.currentController();

    for (const DocumentSlot &document : textDocuments) {
        if (trimmed.endsWith(QLatin1String(document.ending))) {
            post(controller, document.slot, ReceivedDocument::decode(element.text()));
        }
    }
    // Only icon files with "nyx4" in the name, such as "nyx4_en.4id", are applied; any other
    // ".4id" is just saved.
    if (trimmed.endsWith(QLatin1String(".4id")) && trimmed.contains(QLatin1String("nyx4"))) {
        const QString iconText = ReceivedDocument::decode(element.text());
        QDomDocument icons;
        // This parse is merely a test. A broken or empty document posts neither call, so the
        // present tables are not cleared with nothing to refill them.
        if (NYX::setPeerXmlContent(icons, iconText) && icons.hasChildNodes()) {
            // Queued like every other call, so the tables are filled before any later command's window;
            // the text goes, and the controller parses it again on its own thread.
            post(controller, "clearmenuCommands");
            post(controller, "parseXmlFile", iconText);
        }
    }
    if (trimmed.endsWith(QLatin1String(".4sm"))) {
        post(controller, "handleXMLStartMenu", ReceivedDocument::decode(element.text()));
        return;
    }
    // Read again only after a successful save, when the new content is already in place.
    if (saveFile(element, QString()) && trimmed.endsWith(versionFileName)) {
        NYX::readServerVersionXml(ExchangeFolder::filePath(versionFileName));
    }
}

// An empty result means that the element gave no usable name; saveFile then writes nothing and
// reports the failure.
QString FileTransfer::receivedFilePath(const XmlElement &element) const
{
    const QString name = ExchangeFolder::safeFileName(element.attribute(QStringLiteral("NAME")).trimmed());
    if (name.isEmpty()) {
        return QString();
    }
    // Tests for containing, not equality, so a name such as "settings.ini.bak" goes to the
    // settings folder too.
    if (name.contains(settingsFileName)) {
        // The settings folder may not exist yet on a fresh installation.
        QDir().mkpath(NYX::settingsDir());
        // Plain concatenation, so settingsDir() has to end with a path separator.
        return NYX::settingsDir() + name;
    }
    return ExchangeFolder::filePath(name);
}

bool FileTransfer::settingsPushBlocked() const
{
    if (!NYX::screenFormsResetPending()) {
        return false;
    }
    logSettingsPushBlocked();
    return true;
}

// True also covers a settings push that was blocked on purpose: it counts as handled and raises no
// message box. An element other than FILE gives false without a message.
bool FileTransfer::saveFile(const XmlNode &domNode, const QString &fileName)
{
    NYX::traceFunction(traceClass, "saveFile", "const QDomNode &domNode, QString fileName");
    const XmlElement element = domNode.toElement();
    if (element.tagName() != QLatin1String("FILE")) {
        return false;
    }
    const QString path = fileName.isEmpty() ? receivedFilePath(element) : fileName;
    // Taken from the final path, so a settings.ini named through fileName is guarded like one
    // named by the element.
    const bool isSettingsFile = QFileInfo(path).fileName() == settingsFileName;
    // This early test takes no lock and saves decoding the content and waiting for the mutex; the
    // test under the lock is the one that decides.
    if (isSettingsFile && settingsPushBlocked()) {
        return true;
    }

    // Characters outside the Base64 alphabet are skipped, so line breaks inside the element's text
    // do no harm.
    const QByteArray content = QByteArray::fromBase64(element.text().toUtf8());
    bool written = false;
    if (path.isEmpty()) {
        std::fprintf(stderr, ">>> FILE: no usable file name in '%s' - not saved\n",
                     element.attribute(QStringLiteral("NAME")).toUtf8().constData());
    } else if (isSettingsFile) {
        // Held from the second reset test to the end of the write, so that no other holder of the
        // mutex can come between them.
        QMutexLocker locker(&NYX::settingsIniMutex());
        // The reset may have been marked while this command waited for the lock.
        if (NYX::screenFormsResetPending()) {
            // Released before logging, so that other users of the settings do not wait for the log
            // output.
            locker.unlock();
            logSettingsPushBlocked();
            return true;
        }
        written = writeWhole(path, content);
    } else {
        written = writeWhole(path, content);
    }

    // BASENAME wins over CLIENTNAME; when both are blank no client name is registered.
    QString clientName = element.attribute(QStringLiteral("BASENAME")).trimmed();
    if (clientName.isEmpty()) {
        clientName = element.attribute(QStringLiteral("CLIENTNAME")).trimmed();
    }
    if (!clientName.isEmpty() && !path.isEmpty()) {
        NYX::registerClientFileName(path, clientName);
    }

    // An empty path arrives here as well, with written still false, and the message then shows no
    // name after "Filename: ".
    if (!written) {
        m_host.requestMessageBox(QStringLiteral("Save File Error"), QStringLiteral("Filename: ") + path,
                                 QStringLiteral("Warning"), QStringLiteral("Ok"), QStringLiteral("Ok"), 0);
        return false;
    }
    return true;
}

void FileTransfer::requestFile(const XmlElement &element)
{
    const QString fileId = element.attribute(QStringLiteral("FILEID"));
    // A missing FILEID is passed on as a null name, for which sendFile sends nothing.
    sendFile(element.hasAttribute(QStringLiteral("FILEID")) ? fileId : QString());
    // The test for an empty snapshot name matters: without it a request with no FILEID would match
    // an upload that has no snapshot. The state is told only after sendFile has handed over the
    // pieces.
    if (!m_upload.snapshotName().isEmpty() && m_upload.snapshotName() == fileId) {
        m_upload.snapshotSent();
        std::fprintf(stderr, "%s >>> GETSETTINGS_FILE: snapshot sent\n", NYX::traceTimestamp());
    }
}

QByteArray FileTransfer::readSendableFile(const QString &name) const
{
    bool opened = false;
    // Only this exact name reads the live settings file, under the same mutex that saveFile holds
    // while writing it.
    if (name == settingsFileName) {
        QMutexLocker locker(&NYX::settingsIniMutex());
        return readAll(NYX::settingsIniPath(), &opened);
    }
    // Only files of the exchange folder and files the user picked in this session leave the client;
    // anything else is answered like a missing file.
    for (const QString &candidate : SendableFile::candidates(name, "REQUESTFILE")) {
        // The first candidate that opens wins, even if it is empty; one that does not open is
        // passed over.
        const QByteArray content = readAll(candidate, &opened);
        if (opened) {
            return content;
        }
    }
    return QByteArray();
}

bool FileTransfer::sendFile(const QString &name)
{
    NYX::traceFunction(traceClass, "sendFile", "QString name");
    // Tests for null rather than empty: an empty but non-null name still gets an answer, so the
    // program is not left waiting for one.
    if (name.isNull()) {
        return false;
    }
    // Read completely before the first piece goes out, so all pieces come from one state of the
    // file.
    const QByteArray content = readSendableFile(name);
    for (const QString &reply : FileRequestReply::forContent(name, content)) {
        m_host.sendReplyNow(reply);
    }
    return true;
}
