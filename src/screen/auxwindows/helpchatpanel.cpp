/*
 * Docks a chat panel beside the page of a browser window. The panel is found again by searching
 * the window's children, so no pointer to it is kept here. Every call renews its context, while
 * the widths are set only for a new or hidden panel.
 */
#include "screen/auxwindows/helpchatpanel.h"

#include "assist/ai/aiassistantpanel.h"
#include "documents/browser/mywebbrowser.h"
#include "documents/browser/webbrowser.h"

#include <QSplitter>

namespace NYX {

namespace {

constexpr int panelMinWidth = 340;
constexpr int contentMinWidth = 200;
constexpr int panelShareDivisor = 4;

} // namespace

AiAssistantPanel *helpChatPanelOf(const WebBrowser *browser)
{
    return browser ? browser->findChild<AiAssistantPanel *>() : nullptr;
}

AiAssistantPanel *attachHelpChatPanel(WebBrowser *browser, QObject *source, const QJsonObject &helpContext)
{
    if (!browser)
        return nullptr;
    AiAssistantPanel *panel = helpChatPanelOf(browser);
    const bool created = !panel;
    if (created) {
        auto *splitter = new QSplitter(Qt::Horizontal);
        splitter->setChildrenCollapsible(false);
        // Taking the page out first keeps it alive; replacing the central widget directly would
        // delete it.
        if (QWidget *content = browser->takeCentralWidget())
            splitter->addWidget(content);
        panel = new AiAssistantPanel;
        splitter->addWidget(panel);
        splitter->setStretchFactor(0, 1);
        browser->setCentralWidget(splitter);
        QObject::connect(panel, &AiAssistantPanel::closeRequested, panel, &QWidget::hide);
        QObject::connect(panel, &AiAssistantPanel::helpPageRequested, browser, &WebBrowser::loadUrl);
    }
    panel->setHelpContext(source, helpContext);
    if (MyWebBrowser *view = browser->view(); view && !view->url().isEmpty())
        panel->setHelpDocument(view->url().toString());
    // A panel already on screen keeps the width the user dragged it to.
    if (!created && panel->isVisible())
        return panel;
    panel->show();
    if (auto *splitter = qobject_cast<QSplitter *>(panel->parentWidget())) {
        // A 1600 wide window gives 1200 and 400; a 1000 wide one gives 660 and 340.
        const int width = browser->width();
        const int share = qMax(panelMinWidth, width / panelShareDivisor);
        splitter->setSizes({qMax(contentMinWidth, width - share), share});
    }
    return panel;
}

} // namespace NYX
