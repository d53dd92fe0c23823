#pragma once

#include <QList>
#include <QString>

class QDomDocument;

// The message box a configuration document asks for (the screen controller shows it with its MsgBox).
struct MessageBoxRequest
{
    QString title;
    QString logo;
    QString buttons;
    QString defaultButton;
    int replyFlag = 0; // 0: the answer is not sent to the server
    QString text;
};

// What the configuration documents need of one program window (FglForm implements it, or the screen
// controller wraps its forms).
class ConfigDocumentForm
{
public:
    virtual ~ConfigDocumentForm() = default;

    // The form name the window was created with (the colour document's key).
    virtual QString formName() const = 0;
    // The hidden placeholder window every program opens first.
    virtual bool isPlaceholder() const = 0;
    virtual void setStartMenu(const QDomDocument &document) = 0;
    // Shows the colour strip in the colour (a name or "#rrggbb").
    virtual void showColorStrip(const QString &color) = 0;
};

// What the configuration documents need of the program's screen controller.
class ConfigDocumentHost
{
public:
    virtual ~ConfigDocumentHost() = default;

    // The number of windows the program has opened.
    virtual int windowCount() const = 0;
    // The current window, null when there is none or it is gone.
    virtual ConfigDocumentForm *currentConfigForm() const = 0;
    // The program's windows in creation order, the placeholder included.
    virtual QList<ConfigDocumentForm *> configForms() const = 0;
    virtual void showMessageBox(const MessageBoxRequest &request) = 0;
};
