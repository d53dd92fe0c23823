/*
 * Checks how QuestionBox turns plain words into buttons, a default button and an icon, how
 * QuestionBox::ask() reports the answer, and how messageTextToHtml() escapes text. Some tests
 * build a box directly and read its state back. Others call ask(), which blocks in a modal event
 * loop, so they queue the user's action with a zero timer beforehand and let it run inside that
 * loop. The answer comes back as an optional string: the upper-case word of the closing button, or
 * no value when the owner dies first.
 */
#include "widgets/dialog/messagetext.h"
#include "widgets/dialog/questionbox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>

// QtTest keeps table values by metatype, so these types must be declared before the addColumn and
// QFETCH calls that use them.
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QMessageBox::Icon)

class TestDialogMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs the slot with the _data suffix first and then its partner once per row, so both
    // names must change together.
    void buttonWords_data();
    void buttonWords();
    void logoIcons_data();
    void logoIcons();
    void answerOfTheClosingButton_data();
    void answerOfTheClosingButton();
    void boxIsTransientForTheProgramWindow();
    void ownerGoneDuringTheQuestion();
    void programTextsStayPlain();
    void messageTextToHtml_data();
    void messageTextToHtml();
};

void TestDialogMessages::buttonWords_data()
{
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("defaultWords");
    QTest::addColumn<QMessageBox::StandardButtons>("expected");
    QTest::addColumn<QMessageBox::StandardButton>("expectedDefault");

    QTest::newRow("yes,no with no") << "yes,no"
                                    << "no"
                                    << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
                                    << QMessageBox::No;
    QTest::newRow("abort retry with retry")
        << "Abort Retry"
        << "Retry" << QMessageBox::StandardButtons(QMessageBox::Abort | QMessageBox::Retry)
        << QMessageBox::Retry;
    // "Cancel" names no button of this box, so it cannot become the default; "Retry" does and is
    // expected.
    QTest::newRow("last word of the order wins")
        << "Abort Retry"
        << "Cancel Retry" << QMessageBox::StandardButtons(QMessageBox::Abort | QMessageBox::Retry)
        << QMessageBox::Retry;
    // Words are found as parts of the string: "NONE" contains "NO" and so yields a No button.
    // Empty default words leave the box without a default.
    QTest::newRow("NONE holds NO") << "NONE"
                                   << "" << QMessageBox::StandardButtons(QMessageBox::No)
                                   << QMessageBox::NoButton;
    // A word that matches no button is ignored, in the button list as well as in the default
    // words.
    QTest::newRow("unknown words") << "weiter"
                                   << "weiter" << QMessageBox::StandardButtons() << QMessageBox::NoButton;
}

void TestDialogMessages::buttonWords()
{
    QFETCH(QString, buttons);
    QFETCH(QString, defaultWords);
    QFETCH(QMessageBox::StandardButtons, expected);
    QFETCH(QMessageBox::StandardButton, expectedDefault);

    QuestionBox box(QStringLiteral("Frage"), QStringLiteral("Weiter?"), QString(), buttons, defaultWords);
    QCOMPARE(box.standardButtons(), expected);
    // defaultButton() is null when no default was set; that case is mapped to NoButton so that the
    // rows can state it as a value.
    QCOMPARE(box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton,
             expectedDefault);
}

// Case does not matter, and two words may share an icon: "info" and "Information" both give
// Information. A mere beginning such as "Warn" gives NoIcon.
void TestDialogMessages::logoIcons_data()
{
    QTest::addColumn<QString>("logo");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("warning") << "Warning" << QMessageBox::Warning;
    QTest::newRow("question") << "QUESTION" << QMessageBox::Question;
    QTest::newRow("info") << "info" << QMessageBox::Information;
    QTest::newRow("information") << "Information" << QMessageBox::Information;
    QTest::newRow("error") << "error" << QMessageBox::Critical;
    QTest::newRow("critical") << "Critical" << QMessageBox::Critical;
    QTest::newRow("warn is no word") << "Warn" << QMessageBox::NoIcon;
}

void TestDialogMessages::logoIcons()
{
    QFETCH(QString, logo);
    QFETCH(QMessageBox::Icon, icon);
    QuestionBox box(QStringLiteral("Frage"), QString(), logo, QStringLiteral("OK"), QString());
    QCOMPARE(box.icon(), icon);
}

void TestDialogMessages::answerOfTheClosingButton_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");
    QTest::newRow("click yes") << "yes"
                               << "YES";
    QTest::newRow("return takes the default no") << "return"
                                                 << "NO";
    QTest::newRow("escape") << "escape"
                            << "NO";
}

// The timer must be queued before ask(), because ask() returns only after the box has closed. The
// lambda then finds the box as the active modal widget.
void TestDialogMessages::answerOfTheClosingButton()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);

    QObject controller;
    QWidget programWindow;
    programWindow.show();
    // The user acts inside the modal loop of the question.
    QTimer::singleShot(0, this, [action] {
        auto *box = qobject_cast<QuestionBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The simulated key press needs an active window, so the lambda waits for activation
        // before it acts.
        QVERIFY(QTest::qWaitForWindowActive(box));
        if (action == QLatin1String("yes"))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        else
            QTest::keyClick(box, action == QLatin1String("return") ? Qt::Key_Return : Qt::Key_Escape);
    });
    const std::optional<QString> result =
        QuestionBox::ask(&controller, &programWindow, QStringLiteral("Beleg buchen?"),
                         QStringLiteral("Der Beleg wird endgueltig gebucht."), QStringLiteral("question"),
                         QStringLiteral("yes,no"), QStringLiteral("no"));
    // Checked before the dereference below, since an empty optional has no value to compare.
    QVERIFY(result.has_value());
    QCOMPARE(*result, answer);
    // The modal state must have ended together with the question.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestDialogMessages::boxIsTransientForTheProgramWindow()
{
    QObject controller;
    QWidget programWindow;
    programWindow.show();
    // Filled inside the modal loop, because the box can be inspected only while it is open.
    // Afterwards just the address is compared.
    QWindow *transientParent = nullptr;
    QTimer::singleShot(0, this, [&transientParent] {
        auto *box = qobject_cast<QuestionBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        transientParent = box->windowHandle()->transientParent();
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(QuestionBox::ask(&controller, &programWindow, QStringLiteral("Hinweis"), QString(), QString(),
                              QStringLiteral("OK"), QString()),
             std::optional<QString>(QStringLiteral("OK")));
    // programWindow has a window handle to compare with because show() created its native window.
    QCOMPARE(transientParent, programWindow.windowHandle());
}

void TestDialogMessages::ownerGoneDuringTheQuestion()
{
    // The program stops while its question is open: the box goes and no answer comes back.
    auto *controller = new QObject;
    // The controller lives on the heap because it is deleted while ask() is still running; a local
    // object would be destroyed a second time at the end of the scope. The pointer must not be
    // used after ask().
    QTimer::singleShot(0, controller, &QObject::deleteLater);
    const std::optional<QString> result =
        QuestionBox::ask(controller, nullptr, QStringLiteral("Beenden?"), QString(), QString(),
                         QStringLiteral("yes,no"), QStringLiteral("yes"));
    // "yes" is the default here, yet the vanished owner must not count as a yes: the result is
    // empty.
    QVERIFY(!result.has_value());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                         [](QWidget *w) { return qobject_cast<QuestionBox *>(w); }));

    // Without an owner there is nothing to outlive.
    QTimer::singleShot(0, this, [] {
        if (auto *box = qobject_cast<QuestionBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    QCOMPARE(QuestionBox::ask(nullptr, nullptr, QStringLiteral("Beenden?"), QString(), QString(),
                              QStringLiteral("yes,no"), QString()),
             std::optional<QString>(QStringLiteral("NO")));
}

// Title and text both carry markup, which would be rendered as bold or as a link if a label
// guessed its format.
void TestDialogMessages::programTextsStayPlain()
{
    const QString title = QStringLiteral("<b>Achtung</b>");
    const QString text = QStringLiteral("Siehe <a href=\"https://example.invalid\">hier</a>");
    QuestionBox box(title, text, QString(), QStringLiteral("OK"), QString());
    box.show();
    const QList<QLabel *> labels = box.findChildren<QLabel *>();
    // Counts the matching labels. Without it the test would pass even if no label showed the
    // texts, as the format check would never run.
    int shown = 0;
    for (const QLabel *label : labels) {
        if (label->text() == title || label->text() == text) {
            ++shown;
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }
    QCOMPARE(shown, 2);
}

void TestDialogMessages::messageTextToHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("markup characters") << "Preis < 5 & Menge > 3"
                                       << "Preis &lt; 5 &amp; Menge &gt; 3";
    QTest::newRow("a tag stays text") << "<b>fett</b>"
                                      << "&lt;b&gt;fett&lt;/b&gt;";
    // The ampersand itself is escaped, so "&lt;" becomes "&amp;lt;" and the reader sees the typed
    // characters again.
    QTest::newRow("entities stay literal") << "&lt;"
                                           << "&amp;lt;";
    // A carriage return with line feed counts as one break, so three lines give two br tags.
    QTest::newRow("line breaks") << "Zeile 1\nZeile 2\r\nZeile 3"
                                 << "Zeile 1<br/>Zeile 2<br/>Zeile 3";
    QTest::newRow("surrounding blanks") << "  Gespeichert  "
                                        << "Gespeichert";
}

void TestDialogMessages::messageTextToHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::messageTextToHtml(text), html);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDialogMessages)
#include "tst_dialogmessages.moc"
