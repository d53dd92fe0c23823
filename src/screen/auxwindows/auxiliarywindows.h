#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

class FglForm;
class HtmlEditor;
class MarkdownEditor;
class Progress;
class ScreenHandler;
class TextEditorWidget;
class WebBrowser;
class QMdiSubWindow;
class QWidget;

// The windows a program opens beside its forms: browser windows, its help browser, the HTML, Markdown
// and text editors, its chart window and its progress window. Creates, addresses and closes them for the
// program's screen controller and answers the frontcalls that wait for a value. GUI thread.
class AuxiliaryWindows
{
public:
    static constexpr int unknownBrowserReply = 408;

    explicit AuxiliaryWindows(ScreenHandler *owner);
    ~AuxiliaryWindows();

    AuxiliaryWindows(const AuxiliaryWindows &) = delete;
    AuxiliaryWindows &operator=(const AuxiliaryWindows &) = delete;

    void createBrowser();
    void setUrl(int id, const QUrl &url, bool isoEncoding);
    void closeBrowser(int id);
    // Activates and raises the browser window the program last opened a URL in from the form, while that
    // window lives and is shown (the program waits for input there).
    void raiseBrowserOf(FglForm *form);
    void createEditor(const QString &fileName);
    void createTextEditor(const QString &fileName, const QString &mode, int columns, bool convert, bool fixedFont);
    void openHelpEditor(const QString &lang, const QString &helpId, const QString &title, const QString &helpType);
    void openHelpUrl(const QString &path, const QString &lang, const QString &helpId);
    // A bar, line or pie chart of a data file in the temporary folder; answers 0, or 1 (nothing shown)
    // when the file gave no chart. The previous chart window of a container is closed first.
    void openChartWindow(const QString &kind, const QString &dataFile);

    void createProgressWindow(int replyWanted);
    void setProgressVisible(bool visible);
    void setProgressTitle(const QString &title);
    void setProgressText(const QString &text, int value);
    void closeProgressWindow();
    int isProgressWindowOpen() const;

    QList<WebBrowser *> browsers() const;
    HtmlEditor *htmlEditor() const;
    TextEditorWidget *textEditor() const;
    // The text editor, when one is open, is scheduled for deletion and forgotten.
    void closeTextEditor();
    WebBrowser *helpBrowser() const;
    Progress *progress() const;

    // Shows a window on its own: bounded to the screen of the program's visible window and centred over
    // it, maximised when asked.
    void showStandalone(QWidget *window, bool maximised);

private:
    WebBrowser *findBrowser(int id) const;
    // The help browser showing its next page: out of the minimised state and active, in a container
    // under the page's title.
    void showReusedHelpBrowser(const QString &title);
    void stopLaunchAnimations();
    void reply(const QString &value);

    ScreenHandler *m_owner;
    QList<QPointer<WebBrowser>> m_browsers;
    int m_browsersCreated = 0;
    QPointer<WebBrowser> m_helpBrowser;
    QPointer<TextEditorWidget> m_textEditor;
    QPointer<HtmlEditor> m_htmlEditor;
    QList<QPointer<QWidget>> m_ownedWindows;
    QPointer<Progress> m_progress;
    QPointer<QMdiSubWindow> m_chartWindow; // set only when the chart went into a container
};
