/*
 * Tests the browser window on a real web engine: zoom, addresses, page styles, the files a local
 * page may reach, Save As, printing and the remembered size. Pages are mostly written to the
 * exchange or temporary folder, opened with loadUrl and inspected from inside through evaluate.
 * Loads and script results arrive through the event loop, so checks on page content wait for
 * loadFinished or poll. Answers to file dialogs are arranged before the call that opens the
 * dialog.
 */
#include "documents/browser/browserwindowhelpers.h"
#include "documents/browser/localfilerequestguard.h"
#include "documents/browser/mywebbrowser.h"
#include "documents/browser/webbrowser.h"
#include "documents/browser/webviewclip.h"
#include "protocol/dispatch/exchangefolder.h"
#include "appearance/theme/themeflag.h"
#include "filedialoganswer.h"
#include "webengineenvironment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace {

// Runs during static initialisation, before main creates the application. If it gives false,
// initTestCase fails and no other test is run.
const bool kWebEngineReady = prepareWebEngineForTests();

// Returns the full path, or an empty string if the file cannot be written. The file is closed on
// return, so a page loaded afterwards finds all its bytes.
QString writeExchangeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(ExchangeFolder::filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return file.fileName();
}

// The result reaches the callback later, so the event loop runs until done is set, for up to 10
// seconds. After a timeout the caller gets an invalid QVariant, which reads as 0 or as an empty
// string.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QVariant();
    return result;
}

// Answers the file dialog's question whether an existing file is to be replaced with Yes, as the user does.
void confirmNextReplaceQuestion()
{
    // saveAsFile blocks while the question is open, so only a timer can answer it.
    QTimer::singleShot(10, [] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Until the question is up, the active modal widget may be missing or be the file dialog
        // itself; the timer is then set again. It repeats until a question with a Yes button
        // appears, so use it only where the target exists.
        if (!question || !question->isVisible() || !question->button(QMessageBox::Yes)) {
            confirmNextReplaceQuestion();
            return;
        }
        question->button(QMessageBox::Yes)->click();
    });
}

} // namespace

class WebBrowserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(kWebEngineReady); }

    void zoomStepsStopAtTheirLimits()
    {
        WebBrowser browser;
        browser.createBrowser();
        // More steps than needed, to show that the zoom stays at 3.0 once it is reached.
        for (int i = 0; i < 20; ++i)
            browser.increaseSize();
        QCOMPARE(browser.zoomFactor(), 3.0);
        QCOMPARE(browser.statusBar()->currentMessage(), u"Zoom: 300%"_s);
        browser.resetSize();
        QCOMPARE(browser.statusBar()->currentMessage(), u"Zoom: 100%"_s);
        // Seven steps from 100% to 30% make 10 points a step.
        for (int i = 0; i < 7; ++i)
            browser.decreaseSize();
        QCOMPARE(browser.statusBar()->currentMessage(), u"Zoom: 30%"_s);
        // A full step would give 20%, which is below the lower limit, so the zoom stops at 25%.
        browser.decreaseSize();
        QCOMPARE(browser.zoomFactor(), 0.25);
        QCOMPARE(browser.statusBar()->currentMessage(), u"Zoom: 25%"_s);
    }

    void locationRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("www") << "www.example.test" << "http://www.example.test";
        QTest::newRow("https kept") << "https://a.test/x" << "https://a.test/x";
        QTest::newRow("capital scheme") << "HTTP://a.test" << "http://HTTP://a.test";
    }

    void locationRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, loaded);
        QCOMPARE(WebBrowser::completedLocation(typed), loaded);
    }

    void darkRulesOnlyForLocalAndHelpPages()
    {
        const QString help = u"http://127.0.0.1:4711"_s;
        QVERIFY(WebBrowser::takesDarkStyle(QUrl(u"file:///tmp/a.html"_s), QString()));
        QVERIFY(WebBrowser::takesDarkStyle(QUrl(u"qrc:/docs/guide.html"_s), QString()));
        // Being on the help server is not enough: the page below /hilfe/ takes the dark style,
        // while /other on the same address does not.
        QVERIFY(WebBrowser::takesDarkStyle(QUrl(help + u"/hilfe/seite/de/42.html"_s), help));
        QVERIFY(!WebBrowser::takesDarkStyle(QUrl(help + u"/other"_s), help));
        QVERIFY(!WebBrowser::takesDarkStyle(QUrl(u"https://example.test/"_s), help));
        QVERIFY(WebBrowser::pageStyleRules(true).contains(u"background: #1e1e1e !important"_s));
        QVERIFY(!WebBrowser::pageStyleRules(false).contains(u"#1e1e1e"_s));
    }

    void bareNameShowsTheExchangeFileWithItsTitleAndStyle()
    {
        writeExchangeFile(u"page.html"_s,
                          "<html><head><title>Seite \xc3\xa4</title></head><body><p id=\"b\">Hallo</p></body></html>");
        WebBrowser browser;
        browser.createBrowser();
        // The spy is connected before the load starts, so that its signal cannot be missed.
        QSignalSpy finished(browser.view(), &QWebEngineView::loadFinished);
        // A bare name that exists in the exchange folder is replaced by the full path of that
        // file.
        browser.loadUrl(QUrl(u"page.html"_s));
        QCOMPARE(browser.address(), ExchangeFolder::filePath(u"page.html"_s));
        browser.show();
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.at(0).at(0).toBool());
        QTRY_COMPARE(browser.windowTitle(), u"Seite ä"_s);
        // The light rules carry the window's font; the page got them.
        QTRY_COMPARE(evaluate(browser.view()->page(), u"getComputedStyle(document.body).fontSize"_s).toString(),
                     u"13.3333px"_s);
        // address() holds the path, whereas the location field shows the same file as a URL.
        QCOMPARE(browser.locationEdit()->text(), QUrl::fromLocalFile(browser.address()).toString());
    }

    void localPagesReachTheirOwnFolder_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("allowed");
        const QString page = u"file:///x/tmp/seite.html"_s;
        const int image = QWebEngineUrlRequestInfo::ResourceTypeImage;
        const int xhr = QWebEngineUrlRequestInfo::ResourceTypeXhr;
        // A picture counts as reachable when it lies in the folder of the page or in one below it.
        QTest::newRow("picture beside") << u"file:///x/tmp/logo.png"_s << page << image << true;
        QTest::newRow("picture in a folder below") << u"file:///x/tmp/bilder/logo.png"_s << page << image << true;
        QTest::newRow("picture of another folder") << u"file:///x/home/foto.png"_s << page << image << false;
        // The path has to be resolved before it is compared: /x/tmp/../home/a.css is
        // /x/home/a.css, although it begins with the page's folder.
        QTest::newRow("back out of the folder") << u"file:///x/tmp/../home/a.css"_s << page
                                                << int(QWebEngineUrlRequestInfo::ResourceTypeStylesheet) << false;
        // "/x/tmpfiles" also begins with "/x/tmp", so the comparison must take whole folder names.
        QTest::newRow("folder of a similar name") << u"file:///x/tmpfiles/a.png"_s << page << image << false;
        QTest::newRow("frame of a system file") << u"file:///etc/hostname"_s << page
                                                << int(QWebEngineUrlRequestInfo::ResourceTypeSubFrame) << false;
        QTest::newRow("script reads its own page") << page << page << xhr << true;
        // Scripts are held tighter than pictures: a page may read itself, but not even the file
        // beside it.
        QTest::newRow("script reads a file beside") << u"file:///x/tmp/daten.txt"_s << page << xhr << false;
        // An address opened as the main frame is not bound to the folder of the page shown before.
        QTest::newRow("the window opens a file") << u"file:///etc/hostname"_s << page
                                                 << int(QWebEngineUrlRequestInfo::ResourceTypeMainFrame) << true;
        QTest::newRow("web page, web picture") << u"https://a.test/p.png"_s << u"https://a.test/"_s << image
                                               << true;
        QTest::newRow("local page, web picture") << u"https://a.test/p.png"_s << page << image << true;
    }

    void localPagesReachTheirOwnFolder()
    {
        QFETCH(QString, request);
        QFETCH(QString, page);
        QFETCH(int, type);
        QFETCH(bool, allowed);
        // allows decides from its three arguments alone, so these rules are checked without
        // loading a page.
        QCOMPARE(LocalFileRequestGuard::allows(QUrl(request), QUrl(page),
                                               QWebEngineUrlRequestInfo::ResourceType(type)),
                 allowed);
    }

    void exchangePagesReachTheirOwnFilesOnly()
    {
        // Files of the user's that a page of the server must not read, and the page's own picture and style.
        QFile secret(QDir::home().filePath(u"geheim.txt"_s));
        QVERIFY(secret.open(QIODevice::WriteOnly | QIODevice::Truncate));
        secret.write("Kennwort 4711");
        secret.close();
        // The odd size makes the picture recognisable: naturalWidth is 17 once it has loaded and 0
        // if it was refused.
        QImage picture(17, 9, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(ExchangeFolder::filePath(u"logo.png"_s)));
        // The same picture is saved outside the exchange folder, so a refusal can only come from
        // its place and not from its contents.
        const QString photo = QDir::home().filePath(u"foto.png"_s);
        QVERIFY(picture.save(photo));
        // A colour that no default style uses shows that the style sheet was really applied.
        writeExchangeFile(u"eigen.css"_s, "p { color: rgb(1, 2, 3); }");
        const QByteArray secretUrl = QUrl::fromLocalFile(secret.fileName()).toEncoded();
        const QByteArray photoUrl = QUrl::fromLocalFile(photo).toEncoded();
        // Each read() ends in one entry of window.reads, whether the request is answered, fails or
        // throws at once. A length of 2 therefore means that both attempts are over.
        writeExchangeFile(u"fremd.html"_s,
                          "<html><head><link rel=\"stylesheet\" href=\"eigen.css\"></head><body><p>Text</p>"
                          "<img id=\"logo\" src=\"logo.png\"><img id=\"foto\" src=\"" + photoUrl + "\"><script>"
                          "window.reads = [];"
                          "function read(url) {"
                          "  var request = new XMLHttpRequest();"
                          "  request.onload = function () { window.reads.push('read:' + request.responseText); };"
                          "  request.onerror = function () { window.reads.push('refused'); };"
                          "  try { request.open('GET', url); request.send(); }"
                          "  catch (e) { window.reads.push('refused'); }"
                          "}"
                          "read('" + secretUrl + "'); read('file:///etc/hostname');"
                          "</script></body></html>");
        WebBrowser browser;
        browser.createBrowser();
        QSignalSpy finished(browser.view(), &QWebEngineView::loadFinished);
        browser.loadUrl(QUrl(u"fremd.html"_s));
        browser.show();
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.at(0).at(0).toBool());

        QWebEnginePage *page = browser.view()->page();
        QTRY_COMPARE(evaluate(page, u"window.reads.length"_s).toInt(), 2);
        QCOMPARE(evaluate(page, u"window.reads.join(',')"_s).toString(), u"refused,refused"_s);
        QTRY_COMPARE(evaluate(page, u"document.getElementById('logo').naturalWidth"_s).toInt(), 17);
        QCOMPARE(evaluate(page, u"getComputedStyle(document.querySelector('p')).color"_s).toString(),
                 u"rgb(1, 2, 3)"_s);
        // complete becomes true for a failed picture as well. Without this wait the width of 0
        // below could merely mean that the picture is still loading.
        QTRY_VERIFY(evaluate(page, u"document.getElementById('foto').complete"_s).toBool());
        QCOMPARE(evaluate(page, u"document.getElementById('foto').naturalWidth"_s).toInt(), 0);
    }

    void pathsOutsideTheExchangeFolderAreNotTakenFromIt()
    {
        // A file of that name does exist in the exchange folder, so cutting the path down to its
        // last part would find it. The address must stay as it was given.
        writeExchangeFile(u"passwd"_s, "x");
        WebBrowser browser;
        browser.createBrowser();
        browser.loadUrl(QUrl(u"../passwd"_s));
        QCOMPARE(browser.address(), u"../passwd"_s);
    }

    void webAddressesAreNotPrinted()
    {
        WebBrowser browser;
        browser.createBrowser();
        browser.loadUrl(QUrl(u"http://127.0.0.1:9/x"_s));
        QSignalSpy shown(&browser, &WebBrowser::messageShown);
        // The address alone decides, so the test does not wait for the page. The message arrives
        // as the argument of messageShown and does not block.
        browser.printpage();
        QCOMPARE(shown.size(), 1);
        auto *dialog = shown.at(0).at(0).value<QWidget *>();
        QVERIFY(dialog->findChildren<QLabel *>().size() > 0);
        bool found = false;
        // The dialog may hold several labels, so it is enough that one of them carries the text.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            found = found || label->text() == u"Printing is only allowed for local files."_s;
        QVERIFY(found);
        dialog->close();
    }

    void saveAsCopiesHtmlBytesAndWritesTextOtherwise()
    {
        // The letters are UTF-8 here, c3 bc for ü and c3 9f for ß; the e is written as \x65 so
        // that it is not read as part of the escape before it.
        const QByteArray page("<html><head><meta charset=\"utf-8\"></head><body><b>Gr\xc3\xbc\xc3\x9f\x65</b> &amp; mehr</body></html>");
        WebBrowser browser;
        browser.createBrowser();
        browser.loadUrl(QUrl(u"save.html"_s)); // not there yet: a web address
        writeExchangeFile(u"save.html"_s, page);
        // The name is looked up at each call, so the same one now leads to the file.
        browser.loadUrl(QUrl(u"save.html"_s));

        const QString htmlTarget = QDir::tempPath() + u"/copy.html"_s;
        answerNextFileDialog(htmlTarget);
        browser.saveAsFile();
        QFile html(htmlTarget);
        QVERIFY(html.open(QIODevice::ReadOnly));
        // An .html target gets the bytes of the page unchanged, not a page written anew by the
        // engine.
        QCOMPARE(QCryptographicHash::hash(html.readAll(), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(page, QCryptographicHash::Sha256));

        const QString textTarget = QDir::tempPath() + u"/copy.txt"_s;
        answerNextFileDialog(textTarget);
        browser.saveAsFile();
        QFile text(textTarget);
        QVERIFY(text.open(QIODevice::ReadOnly));
        // A .txt target gets the text alone: the tags are gone, &amp; has become &, and ü and ß
        // are single Latin-1 bytes.
        QCOMPARE(text.readAll(), QByteArray("Gr\xfc\xdf\x65 & mehr"));
    }

    // A preview or a local help page opened by its file URL is a local file like one opened by its path:
    // Save As writes its bytes over an existing target, and Print prints it.
    void fileUrlPagesSaveAndPrintTheirFile()
    {
        const QByteArray page("<html><body><p>Vorschau 0815</p></body></html>");
        // The space in the name becomes %20 in the URL, so address() has to decode it to give the
        // path back.
        const QString source = QDir::tempPath() + u"/vorschau page.html"_s;
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(page);
        }
        WebBrowser browser;
        browser.createBrowser();
        browser.loadUrl(QUrl::fromLocalFile(source));
        QCOMPARE(browser.address(), source);

        const QString target = QDir::tempPath() + u"/vorhanden.html"_s;
        {
            QFile existing(target);
            QVERIFY(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
            existing.write("older content that is to be replaced");
        }
        // Two answers are needed, one for the file dialog and one for its question about the
        // existing target, and both must be waiting before saveAsFile blocks.
        answerNextFileDialog(target);
        confirmNextReplaceQuestion();
        browser.saveAsFile();
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), page);

        const QString pdf = QDir::tempPath() + u"/vorschau.pdf"_s;
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The printer is handed over ready set up, so no print dialog is needed.
        QVERIFY(browser.printLocalFile(&printer));
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // Checks only that a PDF was written; localFilePrintsItsText looks at the printed words.
        QVERIFY(printed.read(5) == "%PDF-");
    }

    // A page that cannot be read leaves an existing target as it was.
    void unreadablePageLeavesTheTargetAlone()
    {
        WebBrowser browser;
        browser.createBrowser();
        // This relies on nothing answering at port 9 of the local machine, so there is no page
        // content to save.
        browser.loadUrl(QUrl(u"http://127.0.0.1:9/x"_s));
        const QString target = QDir::tempPath() + u"/bleibt.html"_s;
        {
            QFile existing(target);
            QVERIFY(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
            existing.write("keep me");
        }
        answerNextFileDialog(target);
        confirmNextReplaceQuestion();
        browser.saveAsFile();
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The replacement was confirmed and the contents must still be there, so the target may
        // not be emptied before the page has been read.
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }

    void darkThemeStylesLocalPagesOnly()
    {
        writeExchangeFile(u"dunkel.html"_s, "<html><body><p>Text</p></body></html>");
        // Both windows are created while the flag is on and load their pages after it is off
        // again, so the dark look is fixed at creation. Resetting it before the first check also
        // keeps a failure from leaving it on for later tests.
        setThemeDarkFlag(true);
        WebBrowser local;
        local.createBrowser();
        WebBrowser external;
        external.createBrowser();
        setThemeDarkFlag(false);
        QSignalSpy localDone(local.view(), &QWebEngineView::loadFinished);
        QSignalSpy externalDone(external.view(), &QWebEngineView::loadFinished);
        local.loadUrl(QUrl(u"dunkel.html"_s));
        external.loadUrl(QUrl(u"data:text/html,<p>Text</p>"_s));
        local.show();
        external.show();
        QVERIFY(localDone.wait(20000));
        // wait() returns only for a new signal. The external page may already have finished while
        // the local one was awaited, so the count is looked at first.
        QVERIFY(externalDone.count() > 0 || externalDone.wait(20000));
        const QString background = u"getComputedStyle(document.body).backgroundColor"_s;
        // rgb(30, 30, 30) is the #1e1e1e of the dark rules, as 0x1e is 30.
        QTRY_COMPARE(evaluate(local.view()->page(), background).toString(), u"rgb(30, 30, 30)"_s);
        // Makes sure that the external page answers scripts; otherwise the next check would pass
        // on the empty string of a failed evaluate.
        QTRY_COMPARE(evaluate(external.view()->page(), u"document.fonts.status"_s).toString(), u"loaded"_s);
        QVERIFY(evaluate(external.view()->page(), background).toString() != u"rgb(30, 30, 30)"_s);
    }

    void localFilePrintsItsText()
    {
        writeExchangeFile(u"druck.html"_s, "<html><body><p>Rechnung 4711 \xc3\xa4</p></body></html>");
        WebBrowser browser;
        browser.createBrowser();
        browser.loadUrl(QUrl(u"druck.html"_s));
        const QString pdf = QDir::tempPath() + u"/druck.pdf"_s;
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QVERIFY(browser.printLocalFile(&printer));
        QProcess text;
        // The argument "-" sends the text to standard output. waitForFinished also fails when the
        // program could not be started, hence the message.
        text.start(u"pdftotext"_s, {pdf, u"-"_s});
        QVERIFY2(text.waitForFinished(20000), "pdftotext is not installed");
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(u"Rechnung 4711 ä"_s));

        WebBrowser web;
        web.createBrowser();
        web.loadUrl(QUrl(u"http://127.0.0.1:9/x"_s));
        // A page from a web address is refused by the return value, even with a printer that has
        // just worked.
        QVERIFY(!web.printLocalFile(&printer));
    }

    void geometryKeepsTheSizeOnly()
    {
        {
            // The braces make the first window close and go away completely before the second one
            // is created.
            WebBrowser browser;
            browser.createBrowser();
            browser.resize(700, 480);
            browser.show();
            QVERIFY(QTest::qWaitForWindowExposed(&browser));
            browser.close();
        }
        WebBrowser next;
        next.createBrowser();
        // The size is taken over although the call returns false, so the result must not be read
        // as "nothing restored".
        QVERIFY(!restoreBrowserGeometry(&next));
        QCOMPARE(next.size(), QSize(700, 480));
    }

    void clipEnlargesTheViewBelowFullScale()
    {
        // Below full scale the view grows by the inverse of the scale: 400 / 0.8 is 500 and 300 /
        // 0.8 is 375. At 1.5 the size stays as it is.
        QCOMPARE(WebViewClip::viewSizeFor(QSize(400, 300), 0.8), QSize(500, 375));
        QCOMPARE(WebViewClip::viewSizeFor(QSize(400, 300), 1.5), QSize(400, 300));
    }
};

QTEST_MAIN(WebBrowserTest)
#include "tst_webbrowser.moc"
