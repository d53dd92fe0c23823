#include "protocol/trace/protocoltrace.h"

#include "protocol/trace/protocoltracering.h"

#include <QTime>

namespace {

// Lives to the end of the process; it is never emptied.
ProtocolTraceRing &processRing()
{
    static ProtocolTraceRing ring;
    return ring;
}

} // namespace

void ProtocolTrace::append(QChar direction, const QString &text)
{
    processRing().append(direction, text, QTime::currentTime());
}

QString ProtocolTrace::dump()
{
    return processRing().dump();
}
