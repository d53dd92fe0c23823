#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The web page of the assistant panel: it shows the built-in assistant document and nothing else. Every
// navigation away from it (a link, a form, a script setting the location) is refused, and the page opens
// no windows.
class AiAssistantPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit AiAssistantPage(QObject *parent = nullptr);

    static QUrl documentUrl();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};
