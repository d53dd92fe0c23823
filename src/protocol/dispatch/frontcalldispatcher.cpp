/*
 * Connects frontcall names to the code that serves them. Families enter their functions into the
 * registry when added; dispatch then wraps each element in a FrontcallCall, lets the function
 * found fill in its results and builds the reply from them. The call object is the only channel
 * between function and dispatcher.
 */
#include "protocol/dispatch/frontcalldispatcher.h"

#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallfamily.h"
#include "protocol/dispatch/frontcallreply.h"
#include "protocol/xml/xmlnode.h"

#include <QDebug>
#include <QStringList>

#include <cstdio>

namespace {

constexpr char internalModule[] = "INTERNAL";

// Every child node of the parameter list (the first child element, whatever its name) is one parameter:
// the text of that node read as an element.
QStringList readParameters(const XmlElement &frontcall)
{
    QStringList parameters;
    const QList<XmlNode> nodes = frontcall.firstChildElement().childNodes();
    parameters.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
        // No node is skipped, so a parameter's position equals its place among the child nodes.
        parameters.append(nodes.at(i).toElement().text());
    }
    return parameters;
}

} // namespace

FrontcallDispatcher::FrontcallDispatcher(DispatchHost &host)
    : m_host(host)
{
}

FrontcallDispatcher::~FrontcallDispatcher() = default;

void FrontcallDispatcher::addFamily(std::unique_ptr<FrontcallFamily> family)
{
    if (!family) {
        return;
    }
    // Must come before the move, which leaves the pointer null. The dispatcher then keeps the
    // family alive, so registered functions may refer to its state.
    family->registerFunctions(m_registry);
    m_families.push_back(std::move(family));
}

void FrontcallDispatcher::dispatch(const XmlElement &frontcall)
{
    // A missing or non-numeric EXPECT converts to 0, which means no reply.
    FrontcallCall call(m_host, frontcall.attribute(QStringLiteral("MODULE")),
                       frontcall.attribute(QStringLiteral("NAME")), readParameters(frontcall),
                       frontcall.attribute(QStringLiteral("EXPECT")).toInt());

    if (call.module() == QLatin1String(internalModule)) {
        std::fprintf(stderr, ">>> INTERNAL frontcall: %s\n", call.name().toUtf8().constData());
        if (const FrontcallRegistry::Function *function = m_registry.find(call.name())) {
            (*function)(call);
        }
    }

    // Read only after the function has run, because answeredByController may have set it to 0 in
    // the meantime.
    if (call.replySwitch() > 0) {
        const QString reply = FrontcallReply::build(call.results());
        qDebug().noquote() << "RETURNSTRING: " + reply;
        m_host.sendReplyNow(reply);
    }
}
