/*
 * Carries one frontcall's data and reads its parameters leniently, so a function can use optional
 * ones without checking the count first.
 */
#include "protocol/dispatch/frontcallcall.h"

#include "protocol/dispatch/dispatchhost.h"

FrontcallCall::FrontcallCall(DispatchHost &host, const QString &module, const QString &name,
                             const QStringList &parameters, int expect)
    : m_host(host)
    , m_module(module)
    , m_name(name)
    , m_parameters(parameters)
    , m_replySwitch(expect)
{
}

QString FrontcallCall::parameter(int position) const
{
    return m_parameters.value(position);
}

int FrontcallCall::intParameter(int position) const
{
    return parameter(position).toInt();
}

QObject *FrontcallCall::controller() const
{
    // Asked of the host at each use instead of being stored, so it follows a change of the current
    // controller.
    return m_host.currentController();
}
