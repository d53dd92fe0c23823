/*
 * Routes each protocol message by its origin: handshake failures go to the main window's central
 * widget, all others open a dialog that does not block. The constructor registers the object as
 * sink and the destructor clears it, so the protocol layer keeps no pointer to a deleted
 * presenter.
 */
#include "shell/mainframe/protocolmessagepresenter.h"

#include "shell/mainframe/mainframehooks.h"

#include <QMainWindow>
#include <QMetaObject>

ProtocolMessagePresenter::ProtocolMessagePresenter(QMainWindow *mainWindow)
    : QObject(mainWindow)
    , m_mainWindow(mainWindow)
{
    ProtocolMessages::setSink(this, this);
}

ProtocolMessagePresenter::~ProtocolMessagePresenter()
{
    ProtocolMessages::setSink(nullptr, nullptr);
}

void ProtocolMessagePresenter::showProtocolMessage(Origin origin, const QString &title, const QString &text,
                                                   const QString &logo)
{
    // One arg call fills both places, so a "%2" inside the title stays literal.
    if (origin == Origin::Handshake) {
        // The login panel's failure report: the splash fades, the attempt ends and the error box says why.
        if (QWidget *loginPanel = m_mainWindow->centralWidget())
            QMetaObject::invokeMethod(loginPanel, "error", Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("%1: %2").arg(title, text)));
        // Direct calls keep the order: the panel has handled the error before the window is shown.
        QMetaObject::invokeMethod(m_mainWindow, "showWindow", Qt::DirectConnection);
        return;
    }
    NYX::MainFrameHooks::showMessageDialog(m_mainWindow, QPoint(), title, text, logo,
                                           {{tr("Ok"), QStringLiteral("ok_gruen.png"), QString(), {}, {}}});
}
