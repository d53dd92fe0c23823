/*
 * Drives a ScreenHandler through its browser, help, progress and editor window commands and checks
 * both the replies and the resulting windows. The tests that read replies attach a spy to
 * fglFormResponse before the first command, because a signal emitted earlier would not be
 * recorded. Replies are compared as complete texts built by value(), while the windows are reached
 * through auxiliaryWindows(). Each test starts its own program, so window ids begin at 0 again.
 */
#include "assist/helpchat/hilfechatclient.h"
#include "documents/browser/webbrowser.h"
#include "documents/editor/texteditor.h"
#include "documents/editor/texteditorwidget.h"
#include "documents/help/htmleditor.h"
#include "documents/progress/progress.h"
#include "forms/fglform.h"
#include "forms/statusbar/dotwavewidget.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/frontcallreply.h"
#include "screen/auxwindows/auxiliarywindows.h"
#include "screen/screenhandler.h"
#include "screenprogram.h"
#include "spiedtexts.h"
#include "webengineenvironment.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Initialised at namespace scope so that the preparation runs before main() constructs the
// application. initTestCase() can only check the result, and its failure keeps the other tests
// from running.
const bool kWebEngineReady = prepareWebEngineForTests();

QString value(const QString &text)
{
    return FrontcallReply::build({text});
}

} // namespace

class AuxiliaryWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(kWebEngineReady); }

    void browserIdsAreNeverReused()
    {
        const auto handler = startedScreenProgram(5, 500);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        handler->createBrowser();
        handler->createBrowser();
        handler->createBrowser();
        handler->closeBrowser(1);
        handler->createBrowser();
        // No browser has id 7, so this call is answered with 408. The creates before it gave 0, 1
        // and 2, and after closing 1 the next create gave 3 instead of the freed number.
        handler->setUrl(7, QUrl(u"http://127.0.0.1:9/"_s), false);
        QCOMPARE(spiedTexts(sent), (QStringList{value(u"0"_s), value(u"1"_s), value(u"2"_s), value(u"3"_s), value(u"408"_s)}));
        // The closed browser keeps its place in the list, so an id can still serve as an index.
        // Browser 0 stays invisible because it was created but never given a page.
        QCOMPARE(handler->auxiliaryWindows().browsers().size(), 4);
        QVERIFY(!handler->auxiliaryWindows().browsers().at(0)->isVisible());
    }

    void localPageIsShownAndAnswered()
    {
        // The page goes into the exchange folder because setUrl() below gets only the bare file
        // name. Closing the file flushes it before the browser reads it.
        QFile page(ExchangeFolder::filePath(u"liste.html"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<title>Liste</title><p>x</p>");
        page.close();
        const auto handler = startedScreenProgram(5, 500);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        handler->createBrowser();
        handler->setUrl(0, QUrl(u"liste.html"_s), false);
        QCOMPARE(spiedTexts(sent).last(), value(u"0"_s));
        WebBrowser *browser = handler->auxiliaryWindows().browsers().at(0);
        QVERIFY(browser->isVisible());
        // The title arrives only after the page has loaded asynchronously, so it is polled for up
        // to 20 seconds, while the reply and the visibility are checked at once.
        QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(), u"Liste"_s, 20000);
    }

    void formKeepsTheBrowserItLastOpened()
    {
        // Raising it when the program waits is seen through the window manager (end to end).
        const auto handler = startedScreenProgram(5, 500);
        openWindowWithFixtureForm(*handler, u"w_cust"_s, u"f_cust"_s, u"customer_form.xml"_s);
        FglForm *form = handler->currentForm();
        QVERIFY(form);
        handler->createBrowser();
        handler->createBrowser();
        handler->setUrl(0, QUrl(u"about:blank"_s), false);
        handler->setUrl(1, QUrl(u"about:blank"_s), false);
        QCOMPARE(form->browserWindow.data(), handler->auxiliaryWindows().browsers().at(1));

        // Closing any browser window ends the form's link.
        handler->closeBrowser(0);
        QVERIFY(!form->browserWindow);

        // A window destroyed behind the program's back is never touched.
        handler->setUrl(1, QUrl(u"about:blank"_s), false);
        // The link has to be set again here, or the check after the delete would pass without
        // proving anything.
        QVERIFY(form->browserWindow);
        // Deleting the window directly bypasses closeBrowser(), so the form's pointer has to
        // become null by itself. The waitForEvent() call that follows has no check of its own: it
        // must simply survive the missing window.
        delete handler->auxiliaryWindows().browsers().at(1);
        QVERIFY(!form->browserWindow);
        handler->waitForEvent();
        deleteFormWindows();
    }

    void freeHelpBrowserIsReusedForTheNextPage()
    {
        // The help chat's status is asked on a port where nothing listens.
        QTcpServer unused;
        QVERIFY(unused.listen(QHostAddress::LocalHost, 0));
        // The port has to be read before close(), since a server that is not listening reports
        // port 0.
        HilfeChatClient::setPort(unused.serverPort());
        unused.close();
        const auto handler = startedScreenProgram(5, 500);
        handler->openHelpUrl(u"http://127.0.0.1:9/hilfe/hilfe_a.html"_s, u"de"_s, u"A1"_s);
        WebBrowser *browser = handler->auxiliaryWindows().helpBrowser();
        QVERIFY(browser && browser->isVisible());
        QCOMPARE(browser->helpOrigin(), QUrl(u"http://127.0.0.1:9"_s));
        // Minimised so that the second page has to restore the window as well as reuse it.
        browser->showMinimized();

        handler->openHelpUrl(u"https://hilfe.example:8443/seite/hilfe_b.html?x=1#f"_s, u"de"_s, u"A2"_s);
        QCOMPARE(handler->auxiliaryWindows().helpBrowser(), browser);
        QVERIFY(!browser->isMinimized());
        // The origin keeps scheme, host and port; path, query and fragment are dropped.
        QCOMPARE(browser->helpOrigin(), QUrl(u"https://hilfe.example:8443"_s));
        QTRY_COMPARE(QApplication::activeWindow(), browser);
        browser->close();
    }

    void progressWindowFollowsTheProgram()
    {
        const auto handler = startedScreenProgram(5, 500);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        // With argument 0 the window request sends no reply; with 1, as below, it is answered with
        // "0".
        handler->createProgressWindow(0);
        QVERIFY(sent.isEmpty());
        handler->createProgressWindow(1);
        QCOMPARE(spiedTexts(sent), QStringList{value(u"0"_s)});
        QCOMPARE(handler->isProgressWindowOpen(), 1);
        handler->setProgressTitle(0, u"Export"_s);
        // A percentage of 0 shows the busy dots. The later call with 40 shows the bar with the
        // text "40%".
        handler->setProgressText(0, u"Lese"_s, 0);
        handler->setProgressVisible(0, true);
        Progress *progress = handler->auxiliaryWindows().progress();
        QVERIFY(progress->isVisible());
        QVERIFY(progress->busyDots()->isVisible());
        handler->setProgressText(0, u"Schreibe"_s, 40);
        QVERIFY(progress->bar()->isVisible());
        QCOMPARE(progress->bar()->text(), u"40%"_s);
        QCOMPARE(progress->bar()->width(), Progress::barWidth);
        handler->closeProgressWindow(0);
        QCOMPARE(handler->isProgressWindowOpen(), 0);
    }

    void textEditorAnswersWhenClosed()
    {
        QFile file(ExchangeFolder::filePath(u"notiz.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abcd efgh ijkl mnop");
        file.close();
        const auto handler = startedScreenProgram(5, 500);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        // The width of 10 forces one break: "abcd efgh" has 9 characters, and adding " ijkl" would
        // make 14. The break becomes a real newline in the editor's text.
        handler->createTextEditor(u"notiz.txt"_s, u"wordwrap"_s, 10, true, false);
        TextEditorWidget *editor = handler->auxiliaryWindows().textEditor();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->editor()->toPlainText(), u"abcd efgh\nijkl mnop"_s);
        // Opening the editor sends nothing; the single reply comes when the window closes.
        QVERIFY(sent.isEmpty());
        editor->close();
        QCOMPARE(spiedTexts(sent), QStringList{TextEditorWidget::closeReply()});
    }

    void htmlEditorIsKeptAfterClosing()
    {
        const auto handler = startedScreenProgram(5, 500);
        handler->createEditor(u"seite.html"_s);
        // A QPointer turns null when its object is deleted, so it can tell a kept editor from a
        // deleted one where a raw pointer would dangle.
        QPointer<HtmlEditor> editor = handler->auxiliaryWindows().htmlEditor();
        QVERIFY(editor && editor->isVisible());
        editor->close();
        // A window deleted on close goes with the next deferred delete: deliver it before looking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor);
        QVERIFY(editor->isFinished());
        QCOMPARE(handler->auxiliaryWindows().htmlEditor(), editor.data());
    }
};

QTEST_MAIN(AuxiliaryWindowsTest)
#include "tst_auxiliarywindows.moc"
