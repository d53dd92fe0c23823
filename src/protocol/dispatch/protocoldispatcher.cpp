/*
 * Routes a protocol command to the member object that carries it out. dispatch() searches a static
 * table of names and member function pointers, and the small forwarding methods in the class pass
 * the element on. The constructor fills the frontcall dispatcher with its families. One upload
 * state is shared by the file transfer and the action frontcalls, which ties the two together
 * across separate commands.
 */
#include "protocol/dispatch/protocoldispatcher.h"

#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/actionfrontcalls.h"
#include "protocol/dispatch/comboboxfrontcalls.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/documentfrontcalls.h"
#include "protocol/dispatch/editorhelpfrontcalls.h"
#include "protocol/dispatch/lastsortfrontcall.h"
#include "protocol/dispatch/menufrontcalls.h"
#include "protocol/dispatch/progressfrontcalls.h"
#include "protocol/dispatch/receivedfileopener.h"
#include "protocol/dispatch/reportfrontcalls.h"
#include "protocol/dispatch/windowformfrontcalls.h"
#include "protocol/xml/xmlnode.h"

#include <QDomDocument>
#include <QMetaType>

#include <memory>

// In the order of the tests: the first equal name (letter case included) decides.
const ProtocolDispatcher::CommandEntry ProtocolDispatcher::commands[] = {
    {"PROGRAMSTARTUP", &ProtocolDispatcher::programStartup},
    {"SETAPPLICATIONLAUNCHERXML", &ProtocolDispatcher::setApplicationLauncherXml},
    {"FILE", &ProtocolDispatcher::file},
    {"REQUESTFILE", &ProtocolDispatcher::requestFile},
    {"CALL", &ProtocolDispatcher::call},
    {"FRONTCALL", &ProtocolDispatcher::frontcall},
    {"UIOPTION", &ProtocolDispatcher::uiOption},
    {"PROGRAMSTOP", &ProtocolDispatcher::programStop},
};

// Members are built in the order of their declaration, not of this list. m_upload is declared
// before m_files and m_frontcalls, so it exists when they receive it and is destroyed after them;
// keep that order in the class.
ProtocolDispatcher::ProtocolDispatcher(DispatchHost &host)
    : m_host(host)
    , m_startup(host)
    , m_files(host, m_upload)
    , m_frontcalls(host)
    , m_stop(host)
{
    // Icon and shortcut documents travel to the screen controller in queued calls.
    qRegisterMetaType<QDomDocument>("QDomDocument");
    m_frontcalls.addFamily(std::make_unique<ComboBoxFrontcalls>());
    m_frontcalls.addFamily(std::make_unique<LastSortFrontcall>());
    m_frontcalls.addFamily(std::make_unique<WindowFormFrontcalls>());
    m_frontcalls.addFamily(std::make_unique<ReceivedFileOpener>());
    // Gets the same m_upload object as m_files, not a copy, so a change made by one is seen by the
    // other.
    m_frontcalls.addFamily(std::make_unique<ActionFrontcalls>(host, m_upload));
    m_frontcalls.addFamily(std::make_unique<EditorHelpFrontcalls>());
    m_frontcalls.addFamily(std::make_unique<DocumentFrontcalls>());
    m_frontcalls.addFamily(std::make_unique<MenuFrontcalls>());
    m_frontcalls.addFamily(std::make_unique<ProgressFrontcalls>());
    m_frontcalls.addFamily(std::make_unique<ReportFrontcalls>());
}

void ProtocolDispatcher::dispatch(const XmlNode &domNode)
{
    QObject *controller = m_host.currentController();
    // Without a current controller the whole command is dropped before its name is looked at,
    // PROGRAMSTARTUP and PROGRAMSTOP included.
    if (!controller) {
        return;
    }
    const XmlElement element = domNode.toElement();
    // Posted before the table is searched, so a command with an unknown name stops the timer as
    // well.
    NYX::ControllerCall::post(controller, "stopProtocolTimer");

    const QString name = element.tagName();
    for (const CommandEntry &entry : commands) {
        if (name == QLatin1String(entry.name)) {
            (this->*entry.command)(element);
            return;
        }
    }
}

void ProtocolDispatcher::uiOption(const XmlElement &element)
{
    // Accepted and ignored: NAME and VALUE name no option this client has.
    Q_UNUSED(element)
}
