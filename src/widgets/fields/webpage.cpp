/*
 * Sets both access rights in the constructor, before the page can load anything.
 */
#include "widgets/fields/webpage.h"

#include <QWebEngineSettings>

WebPage::WebPage(QObject *parent)
    : QWebEnginePage(parent)
{
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
}
