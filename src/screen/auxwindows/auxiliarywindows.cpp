/*
 * Opens, steers and closes the windows a program shows beside its forms: browsers, editors, help,
 * charts and progress. Text editors, help windows and charts go into a module container if
 * pickAuxContainer finds one and stand alone otherwise. Browsers are addressed by the number that
 * createBrowser replies with, so it has to run before setUrl or closeBrowser. The window lists
 * hold QPointers, whose entries turn null when a window is deleted elsewhere, and the destructor
 * deletes what is left.
 */
#include "screen/auxwindows/auxiliarywindows.h"

#include "assist/ai/aiassistantpanel.h"
#include "assist/ai/aicontext.h"
#include "assist/helpchat/hilfechatclient.h"
#include "dashboard/chart/chartwidget.h"
#include "documents/browser/browserwindowhelpers.h"
#include "documents/browser/mywebbrowser.h"
#include "documents/browser/webbrowser.h"
#include "documents/editor/texteditorwidget.h"
#include "documents/help/htmleditor.h"
#include "documents/help/markdowneditor.h"
#include "documents/progress/progress.h"
#include "forms/fglform.h"
#include "protocol/dispatch/frontcallreply.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/auxwindows/helpchatpanel.h"
#include "screen/placement/auxcontainerpick.h"
#include "screen/screenhandler.h"
#include "screen/util/windowcentring.h"
#include "windows/containers/modulecontainer.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWebEngineSettings>
#include <QWidget>

AuxiliaryWindows::AuxiliaryWindows(ScreenHandler *owner)
    : m_owner(owner)
{
}

AuxiliaryWindows::~AuxiliaryWindows()
{
    // The program's windows go with it; the help browser deletes itself when closed.
    for (const QPointer<WebBrowser> &browser : std::as_const(m_browsers))
        delete browser.data();
    // Windows that are already gone have left null pointers behind, and deleting null does
    // nothing.
    for (const QPointer<QWidget> &window : std::as_const(m_ownedWindows))
        delete window.data();
    delete m_progress.data();
}

int AuxiliaryWindows::isProgressWindowOpen() const
{
    return m_progress ? 1 : 0;
}

HtmlEditor *AuxiliaryWindows::htmlEditor() const
{
    return m_htmlEditor;
}

TextEditorWidget *AuxiliaryWindows::textEditor() const
{
    return m_textEditor;
}

void AuxiliaryWindows::closeTextEditor()
{
    // deleteLater keeps the editor alive until the event loop runs again. The pointer is cleared
    // at once so that textEditor() no longer hands it out.
    if (TextEditorWidget *editor = m_textEditor.data())
        editor->deleteLater();
    m_textEditor.clear();
}

WebBrowser *AuxiliaryWindows::helpBrowser() const
{
    return m_helpBrowser;
}

Progress *AuxiliaryWindows::progress() const
{
    return m_progress;
}

void AuxiliaryWindows::reply(const QString &value)
{
    m_owner->sendBackgroundRequest(FrontcallReply::build({value}));
}

void AuxiliaryWindows::stopLaunchAnimations()
{
    // This goes through every registered screen handler, not just the owner, and skips controllers
    // of another type.
    for (const ScreenHandlerList::Entry &entry : ScreenHandlerList::entries()) {
        if (auto *handler = qobject_cast<ScreenHandler *>(entry.controller.data()))
            handler->stopLaunchAnimation();
    }
}

// The list keeps its deleted entries, so it can contain null pointers that callers have to check
// for.
QList<WebBrowser *> AuxiliaryWindows::browsers() const
{
    QList<WebBrowser *> list;
    for (const QPointer<WebBrowser> &browser : m_browsers)
        list << browser.data();
    return list;
}

void AuxiliaryWindows::showStandalone(QWidget *window, bool maximised)
{
    // Only a window that is not yet visible is sized and placed; one already on screen stays where
    // the user has put it.
    if (!window->isVisible()) {
        QWidget *anchor = m_owner->findVisibleFamilyWindow();
        QScreen *screen = anchor ? anchor->screen() : window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // The size is cut to the screen before centring, which depends on it. A 1600x1200 window
        // on a screen with 1280x720 available becomes 1280x720.
        if (screen)
            window->resize(window->size().boundedTo(screen->availableGeometry().size()));
        if (anchor)
            NYX::centreOverParent(window, anchor);
    }
    if (maximised)
        window->showMaximized();
    else
        window->show();
}

WebBrowser *AuxiliaryWindows::findBrowser(int id) const
{
    // The number lives in the browser's object name, set by createBrowser. Changing that name
    // would make the browser impossible to find.
    const QString name = QString::number(id);
    for (const QPointer<WebBrowser> &browser : m_browsers) {
        if (browser && browser->objectName() == name)
            return browser;
    }
    return nullptr;
}

void AuxiliaryWindows::createBrowser()
{
    // The counter does not go down when a browser closes, so a number is not given out twice.
    const int id = m_browsersCreated++;
    auto *browser = new WebBrowser;
    browser->setObjectName(QString::number(id));
    browser->createBrowser();
    stopLaunchAnimations();
    m_browsers << browser;
    reply(QString::number(id));
}

void AuxiliaryWindows::setUrl(int id, const QUrl &url, bool isoEncoding)
{
    WebBrowser *browser = findBrowser(id);
    if (!browser || !browser->view()) {
        // The failure is answered too, so setUrl sends one reply on either path.
        reply(QString::number(unknownBrowserReply));
        return;
    }
    // The form remembers the browser so that raiseBrowserOf can bring it to the front later.
    if (FglForm *form = m_owner->currentForm())
        form->browserWindow = browser;
    browser->loadUrl(url);
    // The argument is evaluated first: the saved geometry is restored before the window is shown,
    // and the result says whether to show it maximised.
    showStandalone(browser, restoreBrowserGeometry(browser));
    if (!isoEncoding)
        browser->view()->settings()->setDefaultTextEncoding(QStringLiteral("UTF-8"));
    reply(QStringLiteral("0"));
}

void AuxiliaryWindows::closeBrowser(int id)
{
    WebBrowser *browser = findBrowser(id);
    if (!browser)
        return;
    // The geometry is saved while the window still exists in its last position.
    saveBrowserGeometry(browser);
    browser->closeBrowser();
    if (FglForm *form = m_owner->currentForm())
        form->browserWindow = nullptr;
}

void AuxiliaryWindows::raiseBrowserOf(FglForm *form)
{
    QWidget *browser = form ? form->browserWindow.data() : nullptr;
    // A hidden browser is not brought back; only one on screen is raised.
    if (!browser || !browser->isVisible())
        return;
    browser->activateWindow();
    browser->raise();
}

void AuxiliaryWindows::createEditor(const QString &fileName)
{
    auto *editor = new HtmlEditor;
    m_htmlEditor = editor;
    m_ownedWindows << editor;
    editor->setFileName(fileName);
    editor->loadFile();
    stopLaunchAnimations();
    // Unlike the text editor, this one is shown directly, without looking for a container.
    editor->show();
}

void AuxiliaryWindows::createTextEditor(const QString &fileName, const QString &mode, int columns, bool convert,
                                        bool fixedFont)
{
    auto *editor = new TextEditorWidget(m_owner);
    m_textEditor = editor;
    m_ownedWindows << editor;
    // The file name and the conversion are set before loadServerFile, which takes no arguments and
    // can only go by the editor's state.
    editor->setFileName(fileName);
    editor->setConvertCodePage(convert);
    editor->loadServerFile();
    if (fixedFont)
        editor->useFixedFont();
    // The column count matters only in this mode; otherwise it is ignored.
    if (mode == QLatin1String("wordwrap"))
        editor->setColumnWidth(columns);
    stopLaunchAnimations();
    if (ModuleContainer *container = NYX::Placement::pickAuxContainer(m_owner))
        container->addWindow(editor, QFileInfo(fileName).fileName(), m_owner);
    else
        showStandalone(editor, editor->restoreWindowGeometry());
}

void AuxiliaryWindows::openHelpEditor(const QString &lang, const QString &helpId, const QString &title,
                                      const QString &helpType)
{
    auto *editor = new MarkdownEditor;
    m_ownedWindows << editor;
    editor->setScreenHandler(m_owner);
    editor->openHelp(lang, helpId, title, helpType);
    if (ModuleContainer *container = NYX::Placement::pickAuxContainer(m_owner))
        container->addWindow(editor, title.isEmpty() ? QStringLiteral("Help Editor") : title, m_owner);
    else
        showStandalone(editor, false);
}

void AuxiliaryWindows::openHelpUrl(const QString &path, const QString &lang, const QString &helpId)
{
    // Anything that does not start with one of these two prefixes, in lower case, is taken as a
    // path on the local disk.
    const bool web = path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
    const QUrl url = web ? QUrl(path) : QUrl::fromLocalFile(path);
    stopLaunchAnimations();
    // One help browser serves successive calls: while it has a view, the new page is loaded into
    // it and the window keeps its place.
    if (m_helpBrowser && m_helpBrowser->view()) {
        m_helpBrowser->view()->load(url);
        // baseName() ends at the first dot, so "intro.v2.html" gives the title "intro".
        showReusedHelpBrowser(QFileInfo(path).baseName());
    } else {
        auto *browser = new WebBrowser;
        browser->createBrowser();
        addEscapeCloseShortcut(browser);
        browser->loadUrl(url);
        m_helpBrowser = browser;
        if (ModuleContainer *container = NYX::Placement::pickAuxContainer(m_owner)) {
            browser->setProperty("nyxHelpCompanion", true);
            container->addWindow(browser, QFileInfo(path).baseName(), m_owner);
        } else {
            // A standalone help browser is not in m_ownedWindows; this attribute is what deletes
            // it on closing.
            browser->setAttribute(Qt::WA_DeleteOnClose);
            showStandalone(browser, restoreBrowserGeometry(browser));
        }
    }
    WebBrowser *browser = m_helpBrowser;
    // Removing path, query and fragment leaves the scheme, host and port as the origin.
    if (web)
        browser->setHelpOrigin(url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));

    // A web page opened without a help id is treated as a document, whose address the chat panel
    // follows.
    const bool documentMode = helpId.isEmpty() && web;
    const QJsonObject context = NYX::Ai::buildHelpContext(m_owner, lang, helpId, url.toString(), documentMode);
    // The browser is reused, so the property keeps a second call from connecting the signal again
    // and handling each change twice.
    if (documentMode && browser->view() && !browser->property("nyxDokuWatch").toBool()) {
        browser->setProperty("nyxDokuWatch", true);
        QObject::connect(browser->view(), &QWebEngineView::urlChanged, browser, [browser](const QUrl &address) {
            // The panel is looked up at each change because it may be attached only after this
            // connection is made.
            if (AiAssistantPanel *panel = NYX::helpChatPanelOf(browser))
                panel->setHelpDocument(address.toString());
        });
    }
    if (HilfeChatClient::isActive()) {
        NYX::attachHelpChatPanel(browser, m_owner, context);
        return;
    }
    // The status may arrive after the browser or the program's handler has gone. Weak pointers let
    // the callback notice this and do nothing.
    QPointer<WebBrowser> weakBrowser(browser);
    QPointer<ScreenHandler> weakOwner(m_owner);
    HilfeChatClient::checkStatus([weakBrowser, weakOwner, context] {
        if (weakBrowser && weakBrowser->view() && weakOwner)
            NYX::attachHelpChatPanel(weakBrowser, weakOwner, context);
    });
}

void AuxiliaryWindows::showReusedHelpBrowser(const QString &title)
{
    // A parent of this type means that the browser sits in a container, where the subwindow has to
    // be activated instead of the browser itself.
    auto *subWindow = qobject_cast<QMdiSubWindow *>(m_helpBrowser->parentWidget());
    if (!subWindow) {
        // Only the minimised flag is removed, so a maximised window comes back maximised.
        m_helpBrowser->setWindowState(m_helpBrowser->windowState() & ~Qt::WindowMinimized);
        m_helpBrowser->raise();
        m_helpBrowser->activateWindow();
        return;
    }
    subWindow->setWindowTitle(title);
    subWindow->setWindowState(subWindow->windowState() & ~Qt::WindowMinimized);
    if (QMdiArea *area = subWindow->mdiArea())
        area->setActiveSubWindow(subWindow);
}

void AuxiliaryWindows::openChartWindow(const QString &kind, const QString &dataFile)
{
    constexpr QSize chartSize(600, 400);
    // The previous chart is closed before the new data is read, so it is gone even when the new
    // chart fails.
    if (m_chartWindow) {
        qDebug() << "openChartWindow: Closing previous chart window";
        m_chartWindow->close();
        m_chartWindow = nullptr;
    }
    auto *chart = new ChartWidget;
    int result = 0;
    if (kind == QLatin1String("bar"))
        result = chart->showBarChart(dataFile);
    else if (kind == QLatin1String("line"))
        result = chart->showLineChart(dataFile);
    else if (kind == QLatin1String("pie"))
        result = chart->showPieChart(dataFile);
    if (result != 0) {
        // The failed chart has not been added to m_ownedWindows yet, so it is deleted here. The
        // program gets the chart's error number as its answer.
        delete chart;
        reply(QString::number(result));
        return;
    }
    chart->applyMinimumSize();
    chart->resize(chartSize);
    m_ownedWindows << chart;
    if (ModuleContainer *container = NYX::Placement::pickAuxContainer(m_owner)) {
        m_chartWindow = container->addWindow(chart, QStringLiteral("Chart"), m_owner);
        if (m_chartWindow) {
            m_chartWindow->raise();
            m_chartWindow->show();
        }
        chart->setFocus(Qt::OtherFocusReason);
        qDebug() << "openChartWindow: Added chart to MDI container (on top)";
    } else {
        // The chart deletes itself on closing; its entry in m_ownedWindows then turns null, so the
        // destructor does not delete it twice.
        chart->setAttribute(Qt::WA_DeleteOnClose);
        chart->setWindowTitle(QStringLiteral("Chart"));
        showStandalone(chart, false);
        chart->raise();
        chart->activateWindow();
        qDebug() << "openChartWindow: Showing chart as standalone window";
    }
    reply(QString::number(result));
}

void AuxiliaryWindows::createProgressWindow(int replyWanted)
{
    // A new progress window takes the place of the old one.
    if (m_progress) {
        // The old window is hidden at once because deleteLater removes it only when the event loop
        // runs again.
        m_progress->hide();
        m_progress->deleteLater();
    }
    // The new window is not shown yet; setProgressVisible does that.
    m_progress = new Progress;
    if (replyWanted != 0)
        reply(QStringLiteral("0"));
}

void AuxiliaryWindows::setProgressVisible(bool visible)
{
    if (!m_progress)
        return;
    if (visible) {
        // The size is settled first, as the centring below depends on it.
        m_progress->resize(m_progress->sizeHint());
        FglForm *form = m_owner->currentForm();
        QRect area;
        // Without a real form to centre on, the window goes to the middle of the primary screen.
        if (!form || form == m_owner->placeholderForm()) {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                area = screen->geometry();
        } else {
            // The form's corner is converted to screen coordinates. For a form of 800x600 at (100,
            // 100), a progress window of 200x100 is placed at (400, 350).
            area = QRect(form->mapToGlobal(QPoint(0, 0)), form->size());
        }
        // If there is no screen either, the rectangle stays invalid and the window is shown
        // without being moved.
        if (area.isValid()) {
            QRect frame(QPoint(0, 0), m_progress->size());
            frame.moveCenter(area.center());
            m_progress->move(frame.topLeft());
        }
    }
    m_progress->setVisible(visible);
}

void AuxiliaryWindows::setProgressTitle(const QString &title)
{
    if (m_progress)
        m_progress->setTitle(title);
}

void AuxiliaryWindows::setProgressText(const QString &text, int value)
{
    if (m_progress)
        m_progress->applyTextAndValue(text, value);
}

void AuxiliaryWindows::closeProgressWindow()
{
    if (!m_progress)
        return;
    m_progress->hide();
    // Deleting at once, not later, makes isProgressWindowOpen() answer 0 as soon as this call
    // returns.
    delete m_progress.data();
    m_progress = nullptr;
}
