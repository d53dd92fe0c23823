#pragma once

#include <QJsonObject>

class AiAssistantPanel;
class QObject;
class WebBrowser;

namespace NYX {

// Puts the help chat beside a help browser's page: the first time in a splitter after the page, then the
// same panel again. The panel gets the help context and the page being read; a new or hidden panel is
// shown at max(340, a quarter) of the window's width. Returns the panel.
AiAssistantPanel *attachHelpChatPanel(WebBrowser *browser, QObject *source, const QJsonObject &helpContext);

// The help chat panel beside the browser's page, or null.
AiAssistantPanel *helpChatPanelOf(const WebBrowser *browser);

} // namespace NYX
