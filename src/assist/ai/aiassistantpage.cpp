/*
 * Limits the page to one built-in document: a navigation request to any other address is refused
 * and logged to stderr.
 */
#include "assist/ai/aiassistantpage.h"

#include <cstdio>

AiAssistantPage::AiAssistantPage(QObject *parent)
    : QWebEnginePage(parent)
{
}

QUrl AiAssistantPage::documentUrl()
{
    return QUrl(QStringLiteral("qrc:/web/nyx_ai.html"));
}

bool AiAssistantPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    // Fragments are ignored in the comparison, so jumps to anchors inside the document still work.
    if (url.adjusted(QUrl::RemoveFragment) == documentUrl())
        return true;
    // Only scheme, host and path: user info and query may carry secrets.
    const QByteArray shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                 .toDisplayString()
                                 .toUtf8();
    std::fprintf(stderr, ">>> AiAssistantPanel: navigation refused: %s\n", shown.constData());
    return false;
}
