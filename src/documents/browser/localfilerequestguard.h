#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Keeps a local page to its own files: a page loaded from a file may load pictures, style sheets, fonts
// and frames from its own folder (and the folders below it), and its scripts may read its own file, but
// no other file of the user's. Pages of the web are left to the engine's own rules.
class LocalFileRequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Whether a page at pageUrl may have the file at requestUrl for a resource of the type.
    static bool allows(const QUrl &requestUrl, const QUrl &pageUrl,
                       QWebEngineUrlRequestInfo::ResourceType type);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
