#pragma once

#include <QWebEnginePage>

// The page of a "Browser" field that shows the "nyx_google_api" page: a local page that may reach
// remote addresses but no local files.
class WebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit WebPage(QObject *parent = nullptr);
};
