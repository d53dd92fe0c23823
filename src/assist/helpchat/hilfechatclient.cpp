#include "assist/helpchat/hilfechatclient.h"

#include "protocol/ssh/helpchatport.h"

QString HilfeChatClient::baseUrl()
{
    return baseUrlForPort(HelpChatPort::instance()->port());
}

QString HilfeChatClient::baseUrlForPort(int port)
{
    return port > 0 ? QStringLiteral("http://127.0.0.1:%1").arg(port) : QString();
}
