/*
 * Connects a web page's script with C++: the bridge registers itself on a web channel, and what
 * the page passes to send comes out as the signal commandReceived.
 */
#include "assist/ai/aipagebridge.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cstdio>

namespace {

// The channel's client script, as the web-channel module ships it.
const QLatin1String kChannelClientScript(":/qtwebchannel/qwebchannel.js");

} // namespace

AiPageBridge::AiPageBridge(QWebEnginePage *page)
    : QObject(page)
{
    auto *channel = new QWebChannel(this);
    channel->registerObject(objectName(), this);
    page->setWebChannel(channel);

    QFile client(kChannelClientScript);
    if (!client.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, ">>> AiAssistantPanel: no web channel client script %s\n",
                     qPrintable(QString(kChannelClientScript)));
        // The channel is set by now, but without the client script the page cannot reach it unless
        // it brings its own.
        return;
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(QString::fromUtf8(client.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own scripts run in the main world; an isolated world would hide the client's
    // QWebChannel from them.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
}

QString AiPageBridge::objectName()
{
    return QStringLiteral("nyx");
}

void AiPageBridge::send(const QString &command)
{
    Q_EMIT commandReceived(command);
}
