/*
 * Runs a browser window with a navigation bar, an address field, a progress bar and a search bar
 * that comes and goes. createBrowser() has to run first, since it makes the view and the bars that
 * the other methods use. loadUrl() records the address in m_address, from which printing and
 * saving read the file again, and starts the load; the view's signals then lead to
 * finishLoading(), which adds styles to the page by script. Closing the window gives up the view
 * and sets m_view to null, which is why many methods test it.
 */
#include "documents/browser/webbrowser.h"

#include "core/log/functiontrace.h"
#include "documents/browser/browserwindowhelpers.h"
#include "documents/browser/helpbaseurl.h"
#include "documents/browser/mywebbrowser.h"
#include "documents/browser/webviewclip.h"
#include "documents/text/pagetextdecoding.h"
#include "documents/util/subwindowclose.h"
#include "protocol/dispatch/exchangefolder.h"
#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"
#include "widgets/dialogs/filedialogs.h"
#include "widgets/dialogs/guardedmodal.h"
#include "appearance/styling/svgrenderer.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QNetworkProxyFactory>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

#include <cmath>

namespace {

constexpr int kLocationWidth = 500;
constexpr int kLocationHeight = 25;
constexpr int kProgressMaxWidth = 150;
constexpr int kProgressMaxHeight = 16;
constexpr int kSearchEditMaxWidth = 200;
// Edge length in pixels of the square the navigation icons are drawn into.
constexpr int kIconEdge = 40;

void trace(const char *method)
{
    NYX::traceFunction("WebBrowser", method, "");
}

// Paints the symbol white on a square in the theme's accent colour, so the icon carries its own
// background whatever the toolbar's colour is.
QIcon navigationIcon(const QString &path)
{
    SVGRenderer renderer(path, QSize(kIconEdge, kIconEdge));
    renderer.fillBackground(neutralAccentColor().name());
    renderer.setColor(QStringLiteral("white"));
    return QIcon(renderer.renderPixmap());
}

QString jsString(const QString &text)
{
    QString out = text;
    // The backslash must be doubled before the quote is escaped; the other way round, the
    // backslash added for a quote would be doubled too and the literal would end early. The text
    // it's becomes 'it\'s'.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Builds the script for screens with a device pixel ratio below 1. It turns the body into a fixed
// box that scrolls by itself, sized to the viewport times the ratio: at 0.8, a viewport 1000
// pixels wide gives a body of 800.
QString scaleScript(qreal ratio)
{
    // QString::number() writes a point as decimal separator in any locale, as CSS needs.
    const QString r = QString::number(ratio, 'g', 15);
    return QStringLiteral(
               "(function(){var b=document.body;if(!b)return;var cs=getComputedStyle(b);"
               "['Top','Right','Bottom','Left'].forEach(function(e){b.style['padding'+e]="
               "(parseFloat(cs['padding'+e])+parseFloat(cs['margin'+e]))+'px';});"
               "var s=document.createElement('style');s.textContent='html { overflow: hidden !important; } "
               "body { position: fixed; left: 0; top: 0; width: calc(100vw * %1) !important; height: calc(100vh * %1) "
               "!important; max-width: none !important; min-height: 0 !important; margin: 0 !important; box-sizing: "
               "border-box !important; overflow: auto !important; }';document.head.appendChild(s);})();")
        .arg(r);
}

} // namespace

// Builds nothing yet; the view and the bars come with createBrowser().
WebBrowser::WebBrowser(QWidget *parent)
    : QMainWindow(parent)
{
}

// The light rules set just the font and the scroll bars and leave the page's colours alone; the
// dark ones recolour text, links, code, tables and buttons as well. The "!important" marks let
// them win over ordinary rules of the page.
QString WebBrowser::pageStyleRules(bool dark)
{
    const QString font =
        QStringLiteral("font-family: 'Open Sans', 'Open Sans Semibold', sans-serif !important; font-size: 10pt !important;");
    if (!dark) {
        return QStringLiteral("html, body { ") + font +
               QStringLiteral(" } ::-webkit-scrollbar { width: 12px; height: 12px; } "
                              "::-webkit-scrollbar-track { background: #f0f0f0; border-radius: 6px; } "
                              "::-webkit-scrollbar-thumb { background: #c0c0c0; border-radius: 6px; border: 2px solid #f0f0f0; } "
                              "::-webkit-scrollbar-thumb:hover { background: #a0a0a0; } "
                              "::-webkit-scrollbar-corner { background: #f0f0f0; }");
    }
    return QStringLiteral("html, body { background: #1e1e1e !important; color: #ececec !important; ") + font +
           QStringLiteral(" } a { color: #3794ff !important; } h1, h2, h3, h4, h5, h6, strong { color: #ffffff !important; } "
                          "pre, code { background: #2d2d30 !important; color: #d4d4d4 !important; } "
                          "table, th, td, pre, hr { border-color: #3e3e42 !important; } "
                          "tr:nth-child(even), blockquote { background: #252526 !important; } "
                          ".butt { background: #3e3e42 !important; border-color: #5a5a5f !important; } "
                          "::-webkit-scrollbar { width: 12px; height: 12px; } "
                          "::-webkit-scrollbar-track { background: #2d2d30; border-radius: 6px; } "
                          "::-webkit-scrollbar-thumb { background: #5a5a5f; border-radius: 6px; border: 2px solid #2d2d30; } "
                          "::-webkit-scrollbar-thumb:hover { background: #787880; } "
                          "::-webkit-scrollbar-corner { background: #2d2d30; }");
}

// The rules contain quoted font names, so they pass through jsString() before they are placed in
// the script. A document without a head gets the style element on its root.
QString WebBrowser::styleScript(bool dark)
{
    return QStringLiteral("(function(){var s=document.createElement('style');s.textContent=%1;"
                          "(document.head||document.documentElement).appendChild(s);})();")
        .arg(jsString(pageStyleRules(dark)));
}

bool WebBrowser::takesDarkStyle(const QUrl &url, const QString &helpBaseUrl)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc"))
        return true;
    // While there is no help service the base is empty and the prefix test is skipped. With a
    // base, just the pages below this path count, not other addresses of the same service.
    return !helpBaseUrl.isEmpty() && url.toString().startsWith(helpBaseUrl + QStringLiteral("/hilfe/seite/"));
}

QString WebBrowser::completedLocation(const QString &text)
{
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return text;
    return QStringLiteral("http://") + text;
}

void WebBrowser::createBrowser()
{
    trace("createBrowser");
    m_searchBar = nullptr;
    m_zoomFactor = 1.0;
    // Applies to the whole application, not just to this window.
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    m_view = new MyWebBrowser;
    // loadFinished has two receivers, called in the order of connection: the address field is
    // brought up to date before finishLoading() runs.
    connect(m_view, &QWebEngineView::loadFinished, this, &WebBrowser::adjustLocation);
    connect(m_view, &QWebEngineView::titleChanged, this, &WebBrowser::adjustTitle);
    connect(m_view, &QWebEngineView::loadProgress, this, &WebBrowser::setProgress);
    connect(m_view, &QWebEngineView::loadFinished, this, &WebBrowser::finishLoading);

    m_navigationBar = addToolBar(QStringLiteral("Navigation"));
    m_locationEdit = new QLineEdit(this);
    // Lets the field take the free width of the toolbar while its vertical behaviour stays as it
    // was.
    m_locationEdit->setSizePolicy(QSizePolicy::Expanding, m_locationEdit->sizePolicy().verticalPolicy());
    m_locationEdit->resize(kLocationWidth, kLocationHeight);
    connect(m_locationEdit, &QLineEdit::returnPressed, this, &WebBrowser::changeLocation);
    // Needs the view for its page actions, and the bar and the address field to place them; all
    // three exist by now.
    setNavigationIcons();

    m_loadProgressBar = new QProgressBar(this);
    m_loadProgressBar->setMaximumWidth(kProgressMaxWidth);
    m_loadProgressBar->setMaximumHeight(kProgressMaxHeight);
    m_loadProgressBar->setTextVisible(false);
    m_loadProgressBar->hide();
    statusBar()->addPermanentWidget(m_loadProgressBar);

    setWindowTitle(QStringLiteral("KORVEL.browser"));
    // Below a ratio of 1 the view sits inside a WebViewClip instead of being the central widget
    // itself; finishLoading() makes the matching change inside the page.
    if (devicePixelRatioF() < 1.0) {
        auto *clip = new WebViewClip(this);
        clip->setView(m_view);
        setCentralWidget(clip);
    } else {
        setCentralWidget(m_view);
    }

    // The two search keys belong to this action alone. The Search button on the toolbar has none,
    // because the same key on two actions of a window is ambiguous and triggers neither.
    auto *search = new QAction(QStringLiteral("Search"), this);
    search->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F9)});
    connect(search, &QAction::triggered, this, &WebBrowser::openSearch);
    // Attaches the action to the window; it sits in no menu or bar, and its keys would not work
    // otherwise.
    addAction(search);
    // Comes last, as it sets style sheets on the navigation bar, the address field and the
    // progress bar.
    applyBrowserTheme();
}

void WebBrowser::setNavigationIcons()
{
    // Uses the view's own action rather than a new one, so Back, Forward and Stop are enabled and
    // disabled by the engine and need no slot here.
    const auto pageButton = [this](QWebEnginePage::WebAction which, const QString &icon) {
        QAction *action = m_view->pageAction(which);
        action->setIcon(navigationIcon(icon));
        m_navigationBar->addAction(action);
        // The toolbar makes the button for an action itself, so it has to be looked up before its
        // size policy can be changed.
        if (QWidget *button = m_navigationBar->widgetForAction(action))
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return action;
    };
    // Makes an action of the window's own and ties it to the given member function; an empty key
    // sequence leaves it without a shortcut.
    const auto ownButton = [this](const QString &text, const QString &icon, const QKeySequence &key, auto slot) {
        QAction *action = m_navigationBar->addAction(navigationIcon(icon), text);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    pageButton(QWebEnginePage::Back, QStringLiteral(":/pics/svg/zurueck.svg"));
    pageButton(QWebEnginePage::Forward, QStringLiteral(":/pics/svg/vor.svg"));
    m_navigationBar->addSeparator();
    pageButton(QWebEnginePage::Reload, QStringLiteral(":/pics/svg/reload.svg"))->setToolTip(QStringLiteral("Neu laden"));
    pageButton(QWebEnginePage::Stop, QStringLiteral(":/pics/svg/stop.svg"));
    m_navigationBar->addSeparator();
    ownButton(QStringLiteral("Print"), QStringLiteral(":/pics/svg/drucken.svg"), {}, &WebBrowser::printpage);
    ownButton(QStringLiteral("Save As"), QStringLiteral(":/pics/svg/speichern_unter.svg"), {}, &WebBrowser::saveAsFile);
    m_navigationBar->addSeparator();
    ownButton(QStringLiteral("Zoom -"), QStringLiteral(":/pics/svg/__text.svg"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
              &WebBrowser::decreaseSize);
    ownButton(QStringLiteral("Reset zoom"), QStringLiteral(":/pics/svg/zoom.svg"), QKeySequence(Qt::CTRL | Qt::Key_0),
              &WebBrowser::resetSize);
    ownButton(QStringLiteral("Zoom +"), QStringLiteral(":/pics/svg/+_text.svg"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
              &WebBrowser::increaseSize);
    m_navigationBar->addWidget(m_locationEdit);
    ownButton(QStringLiteral("Search"), QStringLiteral(":/pics/svg/suchen.svg"), {}, &WebBrowser::openSearch);
}

void WebBrowser::applyBrowserTheme()
{
    // Kept for finishLoading(), which picks the page style from it. A page already loaded keeps
    // its style until its next load.
    m_dark = themeIsDark();
    const QString window = windowBackgroundColor().name();
    const QString text = textColor().name();
    const QString bar = m_dark ? QStringLiteral("#2d2d30") : QStringLiteral("#f0f0f0");
    const QString border = m_dark ? QStringLiteral("#3e3e42") : QStringLiteral("#cccccc");
    const QString selection = m_dark ? QStringLiteral("#094771") : QStringLiteral("#cce8ff");
    const QString hover = m_dark ? QStringLiteral("#3e3e42") : QStringLiteral("#e0e0e0");
    // The five values are filled in at once, and a marker that occurs several times, such as %2
    // for the bar colour, is replaced at each place.
    setStyleSheet(QStringLiteral("QMainWindow { background-color: %1; }QMenuBar { background-color: %2; color: %3; }"
                                 "QMenuBar::item:selected { background-color: %4; }QMenu { background-color: %2; "
                                 "color: %3; border: 1px solid %5; }QMenu::item:selected { background-color: %4; }"
                                 "QStatusBar { background-color: %2; color: %3; }")
                      .arg(window, bar, text, selection, border));
    m_navigationBar->setStyleSheet(
        QStringLiteral("QToolBar { background-color: %1; border: none; spacing: 3px; padding: 2px; }QToolButton { "
                       "background-color: transparent; border: none; padding: 4px; border-radius: 3px; }"
                       "QToolButton:hover { background-color: %2; }QToolButton:pressed { background-color: %3; }")
            .arg(bar, hover, selection));
    m_locationEdit->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3; "
                                                 "border-radius: 3px; padding: 4px; }QLineEdit:focus { border-color: #0078d4; }")
                                      .arg(window, text, border));
    m_loadProgressBar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: 1px solid %2; "
                                                    "border-radius: 3px; }QProgressBar::chunk { background-color: "
                                                    "#0078d4; border-radius: 2px; }")
                                         .arg(bar, border));
}

// Works out whether the address names a file on disk or something for the engine to resolve, and
// starts the load. Without a view nothing happens, and m_address keeps its value.
void WebBrowser::loadUrl(const QUrl &url)
{
    trace("loadUrl");
    if (!m_view)
        return;
    // A local page keeps its path as the address, however it was named, so Print and Save As read it.
    m_address = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // A file the server placed in the exchange folder may be named by its bare file name.
    const QString bareName = ExchangeFolder::safeFileName(m_address);
    // The path is swapped only if safeFileName() gives the address back unchanged and the exchange
    // folder has such a file; otherwise the address stays as named.
    if (!bareName.isEmpty() && bareName == m_address && QFileInfo::exists(ExchangeFolder::filePath(bareName)))
        m_address = ExchangeFolder::filePath(bareName);
    // The probe serves the log alone. A web address cannot be opened as a file either, and the
    // load goes ahead in both cases.
    QFile probe(m_address);
    if (!probe.open(QIODevice::ReadOnly))
        qDebug("WEBBROWSER: Cannot open file %s", qPrintable(m_address));
    probe.close();
    // A file is loaded by its absolute path, and fromLocalFile() keeps characters such as "#" in
    // its name from being read as URL syntax. Anything else is parsed leniently as an address.
    if (QFileInfo(m_address).isFile())
        m_view->load(QUrl::fromLocalFile(QFileInfo(m_address).absoluteFilePath()));
    else
        m_view->load(QUrl(m_address, QUrl::TolerantMode));
    // Shown at once; when the load ends, adjustLocation() replaces it with the URL the view really
    // reached.
    m_locationEdit->setText(m_address);
}

void WebBrowser::changeLocation()
{
    if (m_view)
        m_view->load(QUrl(completedLocation(m_locationEdit->text())));
}

// Picks up redirects and followed links, which change the view's URL without passing through
// loadUrl().
void WebBrowser::adjustLocation()
{
    if (m_view)
        m_locationEdit->setText(m_view->url().toString());
}

void WebBrowser::adjustTitle(const QString &title)
{
    setWindowTitle(title);
}

void WebBrowser::setProgress(int progress)
{
    // The end of a load belongs to finishLoading(), which hides the bar. Handling 100 here could
    // show the bar again after that.
    if (progress >= 100)
        return;
    m_loadProgressBar->setValue(progress);
    m_loadProgressBar->show();
    // Only %1 is a marker; the last percent sign stays, so 40 reads "Loading... 40%".
    statusBar()->showMessage(QStringLiteral("Loading... %1%").arg(progress));
}

void WebBrowser::finishLoading(bool ok)
{
    trace("finishLoading");
    m_loadProgressBar->hide();
    // A failed load gets no styles or scripts, just the message.
    if (!ok) {
        statusBar()->showMessage(QStringLiteral("Load failed"), failureMessageMs);
        return;
    }
    statusBar()->showMessage(QStringLiteral("Done"), statusMessageMs);
    // The view is deleted with a delay after closing, so a late signal can still arrive when
    // m_view is already null.
    if (!m_view)
        return;
    const QUrl url = m_view->url();
    const QString helpBase = NYX::HelpBaseUrl::current();
    const bool localOrHelp = takesDarkStyle(url, helpBase);
    QWebEnginePage *page = m_view->page();
    // Added after each successful load, because a new document does not carry the style of the one
    // before. Pages of the web get the light rules even in the dark theme, as their own colours
    // are not known to fit.
    page->runJavaScript(styleScript(m_dark && localOrHelp));
    const qreal ratio = m_view->devicePixelRatioF();
    // Cuts the URL down to scheme, host and port, so that any page of the help origin compares
    // equal to m_helpOrigin.
    const QUrl origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Rescaling is limited to local pages, help pages and the help origin; other sites keep their
    // own layout.
    if (ratio < 1.0 && (localOrHelp || (m_helpOrigin.isValid() && origin == m_helpOrigin)))
        page->runJavaScript(scaleScript(ratio));
    // The scripts above can move the content and hand the scrolling to the body, so the jump to
    // the fragment is made again after them. The script drops the "#" and decodes the rest:
    // "#a%20b" looks for the id "a b".
    if (url.hasFragment()) {
        page->runJavaScript(QStringLiteral("if (location.hash) { var e = document.getElementById("
                                           "decodeURIComponent(location.hash.slice(1))); if (e) e.scrollIntoView(); }"));
    }
}

// The zoom methods end here, so the stored factor, the view and the message agree. The factor is
// rounded for display: 1.1 reads "Zoom: 110%".
void WebBrowser::applyZoom(double zoom)
{
    m_zoomFactor = zoom;
    if (m_view)
        m_view->setZoomFactor(zoom);
    statusBar()->showMessage(QStringLiteral("Zoom: %1%").arg(qRound(zoom * 100.0)), statusMessageMs);
}

void WebBrowser::increaseSize()
{
    // Steps from the stored factor and stops at the limit; further calls leave it there.
    applyZoom(qMin(maximumZoom, m_zoomFactor + zoomStep));
}

void WebBrowser::decreaseSize()
{
    applyZoom(qMax(minimumZoom, m_zoomFactor - zoomStep));
}

void WebBrowser::resetSize()
{
    applyZoom(1.0);
}

// Switches the search bar on and off: the search keys, the toolbar button and the bar's own Close
// action all come here.
void WebBrowser::openSearch()
{
    if (m_searchBar) {
        removeToolBar(m_searchBar);
        // The call may come from the Close action, which belongs to this bar, so deletion has to
        // wait until its signal has been delivered.
        m_searchBar->deleteLater();
        // Tells the next call to build a new bar.
        m_searchBar = nullptr;
        return;
    }
    m_searchBar = new QToolBar(this);
    QAction *close = m_searchBar->addAction(QIcon(QStringLiteral(":/pics/abbrechen_rot.png")), QStringLiteral("Close"));
    auto *edit = new QLineEdit(m_searchBar);
    edit->setMaximumWidth(kSearchEditMaxWidth);
    m_searchBar->addWidget(edit);
    QAction *backward = m_searchBar->addAction(QIcon(QStringLiteral(":/pics/zurueck.png")), QStringLiteral("Backward"));
    backward->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    QAction *forward = m_searchBar->addAction(QIcon(QStringLiteral(":/pics/vor.png")), QStringLiteral("Forward"));
    forward->setShortcut(QKeySequence(Qt::Key_F3));
    connect(close, &QAction::triggered, this, &WebBrowser::openSearch);
    // Searches while the user types; each change also becomes the term that F3 and Shift+F3
    // repeat.
    connect(edit, &QLineEdit::textChanged, this, &WebBrowser::searchForward);
    // The term is read when the action fires, not when the bar is built, so it follows the typing.
    connect(forward, &QAction::triggered, this, [this] { searchForward(m_lastSearchText); });
    connect(backward, &QAction::triggered, this, [this] { searchBackward(m_lastSearchText); });
    addToolBar(Qt::BottomToolBarArea, m_searchBar);
    edit->setFocus();
}

void WebBrowser::searchForward(const QString &text)
{
    // Stored before the view is tested, so the term is remembered even without a view. An empty
    // text clears the highlighting.
    m_lastSearchText = text;
    if (m_view)
        m_view->findText(text);
}

void WebBrowser::searchBackward(const QString &text)
{
    m_lastSearchText = text;
    if (m_view)
        m_view->findText(text, QWebEnginePage::FindBackward);
}

// Repeats the last search in the direction named; any word other than these two does nothing.
void WebBrowser::forBackSearch(const QString &direction)
{
    if (direction == QLatin1String("forward"))
        searchForward(m_lastSearchText);
    else if (direction == QLatin1String("backward"))
        searchBackward(m_lastSearchText);
}

QString WebBrowser::localFileText() const
{
    QFile file(m_address);
    // An unreadable file and an empty one both give an empty string, so the caller cannot tell
    // them apart.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return NYX::decodeUtf8OrLatin1(file.readAll());
}

void WebBrowser::printpage()
{
    trace("printpage");
    if (m_address.contains(QLatin1String("www")) || m_address.contains(QLatin1String("http://")) ||
        m_address.contains(QLatin1String("https://"))) {
        auto *dialog = new Dialog(QStringLiteral("KORVEL"), QStringLiteral("Printing is only allowed for local files."),
                                  QString(), QStringLiteral("information"), nullptr,
                                  Qt::Window | Qt::WindowStaysOnTopHint, true);
        // The dialog has no parent that would take it along, so it is closed when this window is
        // destroyed.
        connect(this, &QObject::destroyed, dialog, &QWidget::close);
        dialog->createButton(1, QStringLiteral("Ok"), QStringLiteral("Ok"), QStringLiteral("ok_gruen.png"));
        Action *ok = dialog->getAction(QStringLiteral("OK"));
        ok->setShortcut(QKeySequence(Qt::Key_F12));
        connect(ok, &QAction::triggered, dialog, &QWidget::close);
        // Shown without waiting for an answer; the signal then hands the open dialog to whoever
        // listens, and printing ends here.
        dialog->show();
        Q_EMIT messageShown(dialog);
        return;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A child of this window: when a program end deletes the window, the dialog goes with it.
    NYX::GuardedModal<QPrintDialog> dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printLocalFile(&printer);
}

// Prints the file at m_address, read again from disk and laid out by QTextDocument, not the
// picture in the view. Returns false, with nothing printed, if the file is missing or cannot be
// opened.
bool WebBrowser::printLocalFile(QPrinter *printer)
{
    if (!QFileInfo::exists(m_address))
        return false;
    QFile file(m_address);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("cannot open file for printing");
        return false;
    }
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Courier"), 10));
    document.setHtml(NYX::decodeUtf8OrLatin1(file.readAll()));
    document.print(printer);
    return true;
}

void WebBrowser::saveAsFile()
{
    const QString target = NYX::chooseSaveFileName(this, QStringLiteral("Save File"), QStringLiteral("webbrowser"),
                                                   QStringLiteral("ASCII-Report.txt"),
                                                   QStringLiteral("Text Files(*.txt *.html)"));
    // The name is empty when the user cancels the choice.
    if (target.isEmpty())
        return;
    // The source is read before the target is touched: a page that cannot be read leaves an existing
    // target as it was, and the target is replaced only once its new content is complete.
    QFile source(m_address);
    if (!source.open(QIODevice::ReadOnly)) {
        qDebug("WEBBROWSER: cannot read %s to save it", qPrintable(m_address));
        return;
    }
    const QByteArray bytes = source.readAll();
    source.close();
    QByteArray content;
    // The target's name decides the form: "report.htm" receives the page unchanged, "report.txt"
    // the text without markup, in Latin-1.
    if (target.contains(QLatin1String(".html")) || target.contains(QLatin1String(".htm"))) {
        content = bytes; // the page's own bytes and declared encoding
    } else {
        QTextDocument document;
        document.setHtml(NYX::decodeUtf8OrLatin1(bytes));
        content = document.toPlainText().toLatin1();
    }
    QSaveFile out(target);
    // The steps stop at the first failure. Without a successful commit() QSaveFile throws its
    // temporary file away, and an existing target keeps its content.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        qDebug("WEBBROWSER: cannot write %s: %s", qPrintable(target), qPrintable(out.errorString()));
}

void WebBrowser::closeBrowser()
{
    close();
}

void WebBrowser::closeEvent(QCloseEvent *event)
{
    trace("closeEvent");
    // Windows inside an MDI area are left out here as in restoreBrowserGeometry(), so their size
    // does not overwrite the stored one.
    if (!NYX::isInSubWindow(this))
        saveBrowserGeometry(this);
    if (m_view) {
        // Deletion waits for the event loop, as the view may still be at work; the null pointer
        // makes the other methods pass over it from now on.
        m_view->deleteLater();
        m_view = nullptr;
    }
    // Looks for an existing bar among the direct children, because menuBar() would create one if
    // there were none.
    if (QMenuBar *bar = findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly))
        bar->deleteLater();
    event->accept();
}
