#pragma once

#include "protocol/seams/protocolmessages.h"

#include <QObject>

class QMainWindow;

// Tells the user what a connection's message-box request says. A failed login handshake (TIMEOUT,
// FAILED TO START, AUTHFAILED) ends the login attempt with its message in the login panel's error box
// and gives the login window back; a command's request (a received file that cannot be written) gets the
// client's message dialog with the request's icon and an Ok button. The log lines are written by
// ProtocolMessages. A child of the main window; registers itself as the protocol layer's sink while it
// lives. GUI thread.
class ProtocolMessagePresenter : public QObject, public IProtocolMessageSink
{
    Q_OBJECT

public:
    explicit ProtocolMessagePresenter(QMainWindow *mainWindow);
    ~ProtocolMessagePresenter() override;

    void showProtocolMessage(Origin origin, const QString &title, const QString &text,
                             const QString &logo) override;

private:
    QMainWindow *m_mainWindow;
};
