/*
 * Makes the asynchronous runJavaScript call synchronous by spinning a local event loop until the
 * callback or a timer quits it.
 */
#include "webpagescript.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

QVariant evaluateInPage(QWebEngineView *view, const QString &script)
{
    constexpr int timeoutMs = 10000;
    QVariant result;
    QEventLoop loop;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}
