/*
 * Turns a server value into a page load: resolveWebViewValue classifies it, and showValue then
 * leaves the view unchanged, swaps the page first or just sets the address.
 */
#include "widgets/fields/webview.h"

#include "core/log/functiontrace.h"
#include "widgets/fields/webpage.h"
#include "widgets/fields/webviewvalue.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QDebug>

WebView::WebView(QWidget *parent)
    : QWebEngineView(parent)
{
    NYX::traceFunction("WebView", "WebView", "QWidget *parent");
    if (themeIsDark())
        page()->setBackgroundColor(windowBackgroundColor());
}

void WebView::showValue(const QString &value)
{
    const WebViewValue resolved = resolveWebViewValue(value);
    if (resolved.refused) {
        qWarning() << "WebView: refused a local file outside the exchange folder:" << value;
        return;
    }
    if (resolved.googleApiPage) {
        // The view deletes its own default page; an earlier WebPage of ours goes here.
        auto *previous = qobject_cast<WebPage *>(page());
        // Has to come before setUrl(), which loads into the current page. The cast above gives
        // null for the default page.
        setPage(new WebPage(this));
        if (previous)
            previous->deleteLater();
    }
    setUrl(resolved.url);
}
