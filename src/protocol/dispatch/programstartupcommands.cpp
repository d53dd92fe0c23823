#include "protocol/dispatch/programstartupcommands.h"

#include "core/log/diagnosticlog.h"
#include "core/text/peerxml.h"
#include "protocol/commands/controllercall.h"
#include "protocol/commands/dialogelementhandlers.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/receiveddocument.h"
#include "protocol/xml/xmlnode.h"

#include <QDomDocument>
#include <QFile>
#include <QString>

#include <cstdio>
#include <initializer_list>

using NYX::ControllerCall::post;

namespace {

// How a kind of program document reaches the screen controller.
enum class Delivery {
    Text,     // the file's bytes as UTF-8 text to the slot
    Document, // a document that parses and has child nodes, as text to parseXmlFile, which parses it
              // again on the GUI thread (a parsed document is never shared between threads)
};

struct ProgramDocument
{
    const char *suffix; // after the program name: "%1.4st" and so on, relative to the working folder
    std::initializer_list<const char *> fallbacks; // in the exchange folder, tried in this order
    const char *slot;
    Delivery delivery;
};

const ProgramDocument programDocuments[] = {
    {".4st", {"default.4st"}, "handleXMLStyles", Delivery::Text},
    {".4tb", {"default.4tb"}, "handleXMLToolBar", Delivery::Text},
    {".4ad", {"default.4ad", "nyx.4ad"}, "handleXMLActions", Delivery::Text},
    {".4cf", {"nyx.4cf"}, "handleXMLColors", Delivery::Text},
    {".4id",
     {"nyx4_en.4id", "nyx4_de.4id", "nyx4_fr.4id", "nyx4_es.4id", "nyx4.4id"},
     "parseXmlFile",
     Delivery::Document},
    {".4sc",
     {"nyx_de.4sc", "nyx_en.4sc", "nyx_es.4sc", "nyx_fr.4sc", "nyx.4sc"},
     "parseXmlFile",
     Delivery::Document},
};

// The launcher documents by the ending of their name.
struct LauncherDocument
{
    const char *ending;
    const char *slot;
};
const LauncherDocument launcherDocuments[] = {
    {".4tb", "handleXMLToolBar"},
    {".4ad", "handleXMLActions"},
    {".4st", "handleXMLStyles"},
    {".4sm", "handleXMLStartMenu"},
};

const char *const fileBrowserFunctions[] = {"opendir", "openfile", "savefile"};

// CALL: function, default path, file names, file types and caption.
constexpr int callTextCount = 5;

// QDomDocument::toString without added whitespace.
constexpr int documentTextIndent = -1;

constexpr char placeholderWindowTitle[] = "dummy_korvel";
constexpr int placeholderWindowSize = 100;

// The content of the first file of the list that opens; false when none does.
bool readFirstFile(const QStringList &paths, QByteArray *content)
{
    for (const QString &path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *content = file.readAll();
            return true;
        }
    }
    return false;
}

} // namespace

ProgramStartupCommands::ProgramStartupCommands(DispatchHost &host)
    : m_host(host)
{
}

void ProgramStartupCommands::programStartup(const XmlElement &element)
{
    m_host.elementHandlers().handleStartup(element);

    const QString programName = element.attribute(QStringLiteral("PROGRAMNAME"));
    post(m_host.currentController(), "setProgramName", programName);
    m_host.linkRunChildren();

    std::fprintf(stderr, "PROGRAMSTARTUP programName received: %s\n", programName.toUtf8().constData());
    NYX::writeDiagnosticLog(QStringLiteral("startup.log"),
                            QStringLiteral("STARTUP PROGRAMSTARTUP program=%1 pid=%2")
                                .arg(programName)
                                .arg(m_host.currentProcessId()));

    deliverProgramDocuments(programName);

    post(m_host.currentController(), "createWindow", QString::fromLatin1(placeholderWindowTitle), QString(),
         0, 0, placeholderWindowSize, placeholderWindowSize, QString(),
         element.attribute(QStringLiteral("ID")));
}

void ProgramStartupCommands::deliverProgramDocuments(const QString &programName)
{
    QObject *controller = m_host.currentController();
    for (const ProgramDocument &kind : programDocuments) {
        QStringList paths{programName + QLatin1String(kind.suffix)};
        for (const char *fallback : kind.fallbacks) {
            paths.append(ExchangeFolder::filePath(QString::fromLatin1(fallback)));
        }
        QByteArray content;
        if (!readFirstFile(paths, &content)) {
            continue;
        }
        if (kind.delivery == Delivery::Text) {
            post(controller, kind.slot, QString::fromUtf8(content));
            continue;
        }
        // A file that opens but does not parse ends the search for its kind.
        QDomDocument document;
        if (NYX::setPeerXmlContent(document, content) && document.hasChildNodes()) {
            // The text as read (in the encoding the file declares), without whitespace added.
            post(controller, kind.slot, document.toString(documentTextIndent));
        }
    }
}

void ProgramStartupCommands::setApplicationLauncherXml(const XmlElement &element)
{
    const QString name = element.attribute(QStringLiteral("NAME")).trimmed();
    const QString text = ReceivedDocument::decode(element.text());
    for (const LauncherDocument &document : launcherDocuments) {
        if (name.endsWith(QLatin1String(document.ending))) {
            post(m_host.currentController(), document.slot, text);
            return;
        }
    }
}

void ProgramStartupCommands::call(const XmlElement &element)
{
    // Function, default path, file names, file types and caption: the first child element and the four
    // sibling elements after it, whatever their names.
    QStringList texts;
    XmlElement child = element.firstChildElement();
    for (int i = 0; i < callTextCount; ++i) {
        texts.append(child.text());
        if (!child.isNull()) {
            child = child.nextSiblingElement();
        }
    }
    for (const char *function : fileBrowserFunctions) {
        if (texts.at(0) == QLatin1String(function)) {
            post(m_host.currentController(), "fileBrowser", texts.at(0), texts.at(1), texts.at(2),
                 texts.at(3), texts.at(4));
            return;
        }
    }
}
