#include "documents/browser/browserwindowhelpers.h"
#include "documents/browser/mywebbrowser.h"
#include "documents/browser/webbrowser.h"
#include "documents/browser/webviewclip.h"
#include "protocol/dispatch/exchangefolder.h"
#include "windows/theme/themeflag.h"
#include "filedialoganswer.h"
#include "webengineenvironment.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace {

const bool kWebEngineReady = prepareWebEngineForTests();

QString writeExchangeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(ExchangeFolder::filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return file.fileName();
}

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
        for (int i = 0; i < 20; ++i)
            browser.increaseSize();
        QCOMPARE(browser.zoomFactor(), 3.0);
        QCOMPARE(browser.statusBar()->currentMessage(), u"Zoom: 300%"_s);
        browser.resetSize();
        QCOMPARE(browser.statusBar()->currentMessage(), u"Zoom: 100%"_s);
        for (int i = 0; i < 7; ++i)
            browser.decreaseSize();
        QCOMPARE(browser.statusBar()->currentMessage(), u"Zoom: 30%"_s);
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
        QSignalSpy finished(browser.view(), &QWebEngineView::loadFinished);
        browser.loadUrl(QUrl(u"page.html"_s));
        QCOMPARE(browser.address(), ExchangeFolder::filePath(u"page.html"_s));
        browser.show();
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.at(0).at(0).toBool());
        QTRY_COMPARE(browser.windowTitle(), u"Seite ä"_s);
        // The light rules carry the window's font; the page got them.
        QTRY_COMPARE(evaluate(browser.view()->page(), u"getComputedStyle(document.body).fontSize"_s).toString(),
                     u"13.3333px"_s);
        QCOMPARE(browser.locationEdit()->text(), QUrl::fromLocalFile(browser.address()).toString());
    }

    void pathsOutsideTheExchangeFolderAreNotTakenFromIt()
    {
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
        browser.printpage();
        QCOMPARE(shown.size(), 1);
        auto *dialog = shown.at(0).at(0).value<QWidget *>();
        QVERIFY(dialog->findChildren<QLabel *>().size() > 0);
        bool found = false;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            found = found || label->text() == u"Printing is only allowed for local files."_s;
        QVERIFY(found);
        dialog->close();
    }

    void saveAsCopiesHtmlBytesAndWritesTextOtherwise()
    {
        const QByteArray page("<html><head><meta charset=\"utf-8\"></head><body><b>Gr\xc3\xbc\xc3\x9f\x65</b> &amp; mehr</body></html>");
        WebBrowser browser;
        browser.createBrowser();
        browser.loadUrl(QUrl(u"save.html"_s)); // not there yet: a web address
        writeExchangeFile(u"save.html"_s, page);
        browser.loadUrl(QUrl(u"save.html"_s));

        const QString htmlTarget = QDir::tempPath() + u"/copy.html"_s;
        answerNextFileDialog(htmlTarget);
        browser.saveAsFile();
        QFile html(htmlTarget);
        QVERIFY(html.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(html.readAll(), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(page, QCryptographicHash::Sha256));

        const QString textTarget = QDir::tempPath() + u"/copy.txt"_s;
        answerNextFileDialog(textTarget);
        browser.saveAsFile();
        QFile text(textTarget);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), QByteArray("Gr\xfc\xdf\x65 & mehr"));
    }

    void darkThemeStylesLocalPagesOnly()
    {
        writeExchangeFile(u"dunkel.html"_s, "<html><body><p>Text</p></body></html>");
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
        QVERIFY(externalDone.count() > 0 || externalDone.wait(20000));
        const QString background = u"getComputedStyle(document.body).backgroundColor"_s;
        QTRY_COMPARE(evaluate(local.view()->page(), background).toString(), u"rgb(30, 30, 30)"_s);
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
        text.start(u"pdftotext"_s, {pdf, u"-"_s});
        QVERIFY2(text.waitForFinished(20000), "pdftotext is not installed");
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(u"Rechnung 4711 ä"_s));

        WebBrowser web;
        web.createBrowser();
        web.loadUrl(QUrl(u"http://127.0.0.1:9/x"_s));
        QVERIFY(!web.printLocalFile(&printer));
    }

    void geometryKeepsTheSizeOnly()
    {
        {
            WebBrowser browser;
            browser.createBrowser();
            browser.resize(700, 480);
            browser.show();
            QVERIFY(QTest::qWaitForWindowExposed(&browser));
            browser.close();
        }
        WebBrowser next;
        next.createBrowser();
        QVERIFY(!restoreBrowserGeometry(&next));
        QCOMPARE(next.size(), QSize(700, 480));
    }

    void clipEnlargesTheViewBelowFullScale()
    {
        QCOMPARE(WebViewClip::viewSizeFor(QSize(400, 300), 0.8), QSize(500, 375));
        QCOMPARE(WebViewClip::viewSizeFor(QSize(400, 300), 1.5), QSize(400, 300));
    }
};

QTEST_MAIN(WebBrowserTest)
#include "tst_webbrowser.moc"
