/*
 * Builds a themed HTML page from the Markdown guide in the resources, stores it on disk and opens
 * it in a new browser window. show drives the work: it reads the resource, lets renderPage produce
 * the HTML for the current theme, writes the result to pagePath and gives the browser that same
 * path. The browser reads from disk, so the write has to come before loadUrl. Nothing is kept
 * between calls.
 */
#include "shell/support/userguidepage.h"

#include "core/files/atomicwrite.h"
#include "core/platform/appdatapaths.h"
#include "documents/browser/browserwindowhelpers.h"
#include "documents/browser/webbrowser.h"
#include "appearance/theme/themeflag.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QTextDocument>
#include <QUrl>

namespace {

// Both palettes below are filled by position, so a change in the order of these fields has to be
// repeated there.
struct PageColours
{
    const char *background;
    const char *text;
    const char *headings;
    const char *code;
    const char *borders;
    const char *tableHeader;
};

constexpr PageColours darkColours{"#1e1e1e", "#d4d4d4", "#ffffff", "#2d2d30", "#3e3e42", "#252526"};
constexpr PageColours lightColours{"#ffffff", "#333333", "#000000", "#f5f5f5", "#dddddd", "#f8f8f8"};

// %1 background, %2 text, %3 headings, %4 code blocks, %5 borders, %6 table header cells. The gold of
// the h1 underline and the quote bar is the same in both themes; pictures of the guide are hidden.
const char pageHead[] =
    "<!DOCTYPE html><html><head><meta charset='UTF-8'><style>"
    "body { font-family: 'Segoe UI', Arial, sans-serif; font-size: 10pt;   background-color: %1; color: %2; "
    "line-height: 1.6; padding: 20px 40px; }"
    "h1, h2, h3, h4 { color: %3; margin-top: 1em; }"
    "h1 { border-bottom: 2px solid #e5a833; padding-bottom: 6px; }"
    "h2 { border-bottom: 1px solid %5; padding-bottom: 4px; }"
    "table { border-collapse: collapse; margin: 10px 0; }"
    "th, td { border: 1px solid %5; padding: 6px 10px; }"
    "th { background-color: %6; font-weight: bold; }"
    "code { background-color: %4; padding: 2px 4px; font-size: 9pt; }"
    "pre { background-color: %4; padding: 10px; overflow-x: auto; }"
    "blockquote { border-left: 3px solid #e5a833; padding-left: 12px; margin: 10px 0; }"
    "hr { border: none; border-top: 1px solid %5; margin: 20px 0; }"
    "img { display: none; }"
    "</style></head><body>";

} // namespace

QString UserGuidePage::renderPage(const QString &markdown, bool dark)
{
    const PageColours &colours = dark ? darkColours : lightColours;
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    // The six-argument arg replaces all markers in one pass. The guide's HTML is appended only
    // afterwards, so a "%1" in the guide's own text stays as it is.
    return QString::fromLatin1(pageHead).arg(QLatin1String(colours.background), QLatin1String(colours.text),
                                             QLatin1String(colours.headings), QLatin1String(colours.code),
                                             QLatin1String(colours.borders),
                                             QLatin1String(colours.tableHeader)) +
           document.toHtml() + QStringLiteral("</body></html>");
}

QString UserGuidePage::pagePath()
{
    // The file name is fixed, so a later call overwrites the page of an earlier one.
    return NYX::Platform::ensurePrivateTempDir() + QLatin1Char('/') + QLatin1String(pageFileName);
}

QWidget *UserGuidePage::show(QWidget *parent)
{
    QFile guide(QString::fromLatin1(guideResource));
    if (!guide.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    const QString page = renderPage(QString::fromUtf8(guide.readAll()), themeIsDark());
    const QString path = pagePath();
    QString error;
    // A failed write does not end the call: after the message the browser is still opened on the
    // same path.
    if (!NYX::writeFileAtomically(path, page.toUtf8(), &error))
        QMessageBox::warning(
            parent, QCoreApplication::translate("UserGuidePage", "Documentation"),
            QCoreApplication::translate("UserGuidePage", "The user guide could not be written:\n%1")
                .arg(error));

    auto *browser = new WebBrowser;
    // The window has no parent and deletes itself when closed, so the returned pointer is valid
    // only until then and the caller must not own it.
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->createBrowser();
    addEscapeCloseShortcut(browser);
    browser->loadUrl(QUrl(path));
    browser->show();
    return browser;
}
