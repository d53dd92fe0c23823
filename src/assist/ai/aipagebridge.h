#pragma once

#include <QObject>
#include <QString>

class QWebEnginePage;

// The page-to-panel road of the assistant page: the page's script hands each command, as JSON text of
// any length, to `send` over the page's web channel (object "nyx"), and the bridge passes it on
// unchanged. Installing it on a page also injects the channel's client script, ahead of the page's own.
class AiPageBridge : public QObject
{
    Q_OBJECT

public:
    explicit AiPageBridge(QWebEnginePage *page);

    // The name under which the page finds the bridge among the channel's objects.
    static QString objectName();

public Q_SLOTS:
    void send(const QString &command);

Q_SIGNALS:
    void commandReceived(const QString &command);
};
