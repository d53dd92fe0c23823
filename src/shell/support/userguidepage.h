#pragma once

#include <QString>

class QWidget;

// The user guide of the Help menu: the Markdown guide compiled into the resources, turned into a page
// in the colours of the current theme, written to the client's private temporary folder and shown in
// the client's own browser window. GUI thread.
class UserGuidePage
{
public:
    static constexpr char guideResource[] = ":/docs/NYX5-USER-GUIDE.md";
    static constexpr char pageFileName[] = "nyx5-user-guide.html";

    // The whole page for the Markdown text; dark picks the dark colours.
    static QString renderPage(const QString &markdown, bool dark);

    // The path of the page in the private temporary folder.
    static QString pagePath();

    // Renders the guide, writes the page and opens it in a new browser window (returned; null when the
    // guide is missing). A page that cannot be written is reported in a message box with parent.
    static QWidget *show(QWidget *parent);

    UserGuidePage() = delete;
};
