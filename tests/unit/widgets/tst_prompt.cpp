/*
 * Checks what a Prompt sends when the user answers or leaves it. The tests type into its input
 * line, record the sendDirect signal and take the XML reply apart with parseReply. An answer is
 * ACCEPT with a value or INTERRUPT without one, and it is expected exactly once. The server locale
 * decides how a value is cleaned and is global, so cleanup() resets it after each test.
 */
#include "core/text/serverlocale.h"
#include "widgets/dialog/prompt.h"
#include "widgets/fields/displayattributes.h"
#include "widgets/fields/lineedit.h"

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Reply
{
    QString id;
    // Tells a reply without a value element from one whose value is empty; the text alone is empty
    // in both cases.
    bool hasValue = false;
    QString value;
};

Reply parseReply(const QString &text)
{
    QDomDocument doc;
    Reply reply;
    // Malformed XML or another root element gives an empty Reply, so the test then fails on its
    // comparison of the id.
    if (!doc.setContent(text))
        return reply;
    const QDomElement triggered = doc.documentElement();
    if (triggered.tagName() != QLatin1String("TRIGGERED"))
        return reply;
    reply.id = triggered.attribute(QStringLiteral("ID"));
    // Looking for a child of a null element gives null again, so a missing SVS needs no check of
    // its own.
    const QDomElement sv =
        triggered.firstChildElement(QStringLiteral("SVS")).firstChildElement(QStringLiteral("SV"));
    reply.hasValue = !sv.isNull();
    reply.value = sv.text();
    return reply;
}

} // namespace

class TestPrompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void keysAnswer_data();
    void keysAnswer();
    void windowCloseInterrupts();
    void charModeAnswersOnFirstChange_data();
    void charModeAnswersOnFirstChange();
    void secondCloseSendsNothing();
    void valueIsCleanedForServer_data();
    void valueIsCleanedForServer();
    void emptyValueSendsEmptyField();

private:
    Prompt *showPrompt(int charMode = 0, int attribute = DisplayAttribute::None);
};

// Qt Test calls this after each test function and data row, also when one has failed.
void TestPrompt::cleanup()
{
    NYX::setServerLocale(QString());
}

Prompt *TestPrompt::showPrompt(int charMode, int attribute)
{
    auto *prompt = new Prompt(QStringLiteral("Menge:"), charMode, attribute);
    // The prompt deletes itself once closed, so tests do not delete it. The deletion waits for the
    // event loop, which keeps the pointer usable right after the answer.
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->show();
    prompt->activateWindow();
    // Only a warning, since QTest sends the keys straight to the input line.
    if (!QTest::qWaitForWindowActive(prompt))
        qWarning("prompt window did not become active");
    return prompt;
}

void TestPrompt::keysAnswer_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("value");

    QTest::newRow("return accepts") << "7" << int(Qt::Key_Return) << "ACCEPT"
                                    << "7";
    QTest::newRow("keypad enter accepts") << "12" << int(Qt::Key_Enter) << "ACCEPT"
                                          << "12";
    QTest::newRow("escape interrupts") << "7" << int(Qt::Key_Escape) << "INTERRUPT" << QString();
}

void TestPrompt::keysAnswer()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, id);
    QFETCH(QString, value);

    // Goes null when the prompt is deleted, which the last check of this test waits for.
    QPointer<Prompt> prompt = showPrompt();
    QSignalSpy replies(prompt.data(), &Prompt::sendDirect);
    QTest::keyClicks(prompt->inputLine(), typed);
    // With charMode 0 typing alone must not answer; only the key does.
    QVERIFY(replies.isEmpty());
    QTest::keyClick(prompt->inputLine(), Qt::Key(key));

    QCOMPARE(replies.count(), 1);
    const Reply reply = parseReply(replies.at(0).at(0).toString());
    QCOMPARE(reply.id, id);
    // An interrupt carries no value element at all, even though "7" had been typed.
    QCOMPARE(reply.hasValue, id == QLatin1String("ACCEPT"));
    QCOMPARE(reply.value, value);
    QTRY_VERIFY(prompt.isNull());
}

void TestPrompt::windowCloseInterrupts()
{
    Prompt *prompt = showPrompt();
    QSignalSpy replies(prompt, &Prompt::sendDirect);
    QTest::keyClicks(prompt->inputLine(), QStringLiteral("99"));
    // Closing the window counts as an interrupt, whatever has been typed.
    QVERIFY(prompt->close());
    QCOMPARE(replies.count(), 1);
    QCOMPARE(parseReply(replies.at(0).at(0).toString()).id, QStringLiteral("INTERRUPT"));
}

void TestPrompt::charModeAnswersOnFirstChange_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("value");
    QTest::newRow("first key") << false << "j";
    QTest::newRow("paste of several characters") << true << "abc";
}

void TestPrompt::charModeAnswersOnFirstChange()
{
    QFETCH(bool, paste);
    QFETCH(QString, value);

    Prompt *prompt = showPrompt(1);
    QSignalSpy replies(prompt, &Prompt::sendDirect);
    if (paste) {
        QGuiApplication::clipboard()->setText(value);
        // The paste reaches the input line as one change, so all three characters belong to the
        // answer.
        QTest::keyClick(prompt->inputLine(), Qt::Key_V, Qt::ControlModifier);
    } else {
        // Types "jxyz" in one go. The first key answers with "j", and the rest must neither extend
        // the value nor send a second reply.
        QTest::keyClicks(prompt->inputLine(), value + QStringLiteral("xyz"));
    }
    QCOMPARE(replies.count(), 1);
    const Reply reply = parseReply(replies.at(0).at(0).toString());
    QCOMPARE(reply.id, QStringLiteral("ACCEPT"));
    QCOMPARE(reply.value, value);
}

void TestPrompt::secondCloseSendsNothing()
{
    // Built without showPrompt, and so without deletion on close: the object has to survive its
    // answer to be closed again. The test deletes it itself.
    auto *prompt = new Prompt(QStringLiteral("Weiter?"), 0, DisplayAttribute::None);
    QSignalSpy replies(prompt, &Prompt::sendDirect);
    prompt->show();
    QTest::keyClick(prompt->inputLine(), Qt::Key_Return);
    QCOMPARE(replies.count(), 1);
    prompt->close();
    QTest::keyClick(prompt, Qt::Key_Escape);
    QCOMPARE(replies.count(), 1);
    delete prompt;
}

void TestPrompt::valueIsCleanedForServer_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");

    // The literal is split after \x01 because B is a hex digit and would otherwise become part of
    // the escape.
    QTest::newRow("control character dropped, vertical tab a blank")
        << "de_DE.utf8" << int(DisplayAttribute::None)
        << QStringLiteral("A\x01"
                          "B\vC")
        << "AB C";
    QTest::newRow("latin-1 server maps to ascii")
        << "de_DE.8859-1" << int(DisplayAttribute::None) << QStringLiteral("5 \u20AC") << "5 EUR";
    // Same locale and text as the row above, but the Invisible attribute has to keep the euro
    // sign, since changing a password would make it a different one.
    QTest::newRow("password input is not mapped") << "de_DE.8859-1" << int(DisplayAttribute::Invisible)
                                                  << QStringLiteral("5 \u20AC") << QStringLiteral("5 \u20AC");
}

void TestPrompt::valueIsCleanedForServer()
{
    QFETCH(QString, locale);
    QFETCH(int, attribute);
    QFETCH(QString, typed);
    QFETCH(QString, sent);

    NYX::setServerLocale(locale);
    Prompt *prompt = showPrompt(0, attribute);
    // Both sides are truth values: the input is masked exactly when the attribute is Invisible.
    QCOMPARE(prompt->inputLine()->echoMode() == QLineEdit::Password,
             attribute == DisplayAttribute::Invisible);
    QSignalSpy replies(prompt, &Prompt::sendDirect);
    // Inserts the text as a whole, control characters included. The check below shows that the
    // input line keeps it unchanged, so the cleaning has to happen when the reply is made.
    prompt->inputLine()->insert(typed);
    QCOMPARE(prompt->inputLine()->text(), typed);
    QTest::keyClick(prompt->inputLine(), Qt::Key_Return);
    QCOMPARE(replies.count(), 1);
    QCOMPARE(parseReply(replies.at(0).at(0).toString()).value, sent);
}

void TestPrompt::emptyValueSendsEmptyField()
{
    Prompt *prompt = showPrompt();
    QSignalSpy replies(prompt, &Prompt::sendDirect);
    QTest::keyClick(prompt->inputLine(), Qt::Key_Return);
    QCOMPARE(replies.count(), 1);
    const Reply reply = parseReply(replies.at(0).at(0).toString());
    QCOMPARE(reply.id, QStringLiteral("ACCEPT"));
    // An empty answer still has to carry its value element, which sets it apart from an interrupt.
    QVERIFY(reply.hasValue);
    QCOMPARE(reply.value, QString());
}

QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
