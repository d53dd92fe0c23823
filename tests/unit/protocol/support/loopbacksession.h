#pragma once

#include "protocol/seams/mainframelink.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ClientTcp;
class FakeFglClient;

// The main window as the protocol layer sees it in the loopback tests: it makes one controller per
// program with the factory it was given and enters it in the controller list.
class LoopbackMainFrame : public QObject, public IMainFrameLink
{
    Q_OBJECT

public:
    using ControllerFactory = std::function<QObject *(QObject *parent)>;

    explicit LoopbackMainFrame(ControllerFactory factory);
    ~LoopbackMainFrame() override;

    QHash<int, QPointer<QObject>> controllers; // per PID
    QHash<int, int> requests;                  // controller requests per PID
    int runChildLinks = 0;

    void requestScreenHandler(int id, int pid) override;
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return QString(); }

public Q_SLOTS:
    void deleteScreenHandler(int id, int pid);
    void linkRunChildren() { ++runChildLinks; }
    void debugText(const QString &) {}

private:
    ControllerFactory m_factory;
};

// The whole road over a real loopback connection: a listener with its sessions and protocol worker,
// the main-window link, and a fake 4GL program connected to it. Made in a test's init(), deleted in its
// cleanup().
class LoopbackSession
{
public:
    explicit LoopbackSession(LoopbackMainFrame::ControllerFactory factory);
    ~LoopbackSession();

    // Listens on a free loopback port and connects the fake program.
    bool start();

    // One envelope as one line, as a 4GL program sends it.
    void send(int id, int pid, const QByteArray &commands);

    template<typename Controller>
    Controller *controllerFor(int pid) const
    {
        return qobject_cast<Controller *>(m_link->controllers.value(pid).data());
    }

    LoopbackMainFrame *link() const { return m_link.get(); }
    FakeFglClient *client() const { return m_client.get(); }

private:
    std::unique_ptr<LoopbackMainFrame> m_link;
    std::unique_ptr<ClientTcp> m_server;
    std::unique_ptr<FakeFglClient> m_client;
};
