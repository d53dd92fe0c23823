#include "core/incident/incidentreporter.h"
#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "screen/fields/nextfieldloopbreaker.h"
#include "screen/screenhandler.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"

#include "screenprogram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A program with one window showing the field form.
std::unique_ptr<ScreenHandler> programWithForm()
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_fields"_s, u"f_fields"_s, u"fieldcommands_form.xml"_s);
    return handler;
}

template<typename T>
T *fieldNamed(FglForm *form, const QString &colName)
{
    for (T *field : form->findChildren<T *>()) {
        if (field->colName == colName)
            return field;
    }
    return nullptr;
}

QString statusText(FglForm *form)
{
    StatusBar *bar = form->formStatusBar();
    return bar ? bar->messageLabel()->text() : QString();
}

QLabel *lineLabel(FglForm *form, int posX)
{
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->property("fieldId").toInt() == 3 && label->property("posX").isValid() &&
            label->property("posX").toInt() == posX)
            return label;
    }
    return nullptr;
}

QStringList incidentFiles()
{
    return QDir(NYX::pendingIncidentDir()).entryList({u"nextfieldloop_*.log"_s}, QDir::Files);
}

} // namespace

class TestFieldCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void displayTo_data();
    void displayTo();
    void clearFieldList();
    void displayAt_data();
    void displayAt();
    void setCursorIsAbsoluteAndClamped_data();
    void setCursorIsAbsoluteAndClamped();
    void nextFieldMovesTheCursor_data();
    void nextFieldMovesTheCursor();
    void fieldOrderLinksMatchingNames_data();
    void fieldOrderLinksMatchingNames();
    void loopBreakerCountsOneRun_data();
    void loopBreakerCountsOneRun();
    void loopIsBrokenAtTheThirtiethRequest();
};

void TestFieldCommands::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestFieldCommands::displayTo_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("custNo");
    QTest::addColumn<QString>("custName");
    QTest::addColumn<QString>("status");
    QTest::newRow("two values") << QStringList{u"cust_no"_s, u"cust.cust_name"_s}
                                << QStringList{u"42"_s, u"Miller"_s} << u"42"_s << u"Miller"_s << QString();
    QTest::newRow("names are normalised")
        << QStringList{u" CUST_NO "_s, u"formonly.cust_name"_s} << QStringList{u"7"_s, u"Ross"_s} << u"7"_s
        << u"Ross"_s << QString();
    QTest::newRow("screen record in field order")
        << QStringList{u"cust.*"_s} << QStringList{u"3"_s, u"Baker"_s} << u"3"_s << u"Baker"_s << QString();
    QTest::newRow("missing field is reported, the rest written")
        << QStringList{u"no_such"_s, u"cust_name"_s} << QStringList{u"x"_s, u"Stone"_s} << QString()
        << u"Stone"_s << u"ERROR in DISPLAYTO: Field not found: no_such"_s;
    QTest::newRow("short value list") << QStringList{u"cust_no"_s, u"cust_name"_s} << QStringList{u"9"_s}
                                      << u"9"_s << QString() << QString();
}

void TestFieldCommands::displayTo()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QString, custNo);
    QFETCH(QString, custName);
    QFETCH(QString, status);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    handler->setFieldBuffer(names, values, 0);
    QCOMPARE(fieldNamed<LineEdit>(form, u"cust_no"_s)->text(), custNo);
    QCOMPARE(fieldNamed<LineEdit>(form, u"cust_name"_s)->text(), custName);
    if (status.isEmpty())
        QVERIFY(!statusText(form).contains(u"ERROR"_s));
    else
        QVERIFY2(statusText(form).contains(status), qPrintable(statusText(form)));
    QVERIFY(handler->currentForm() == form);
}

void TestFieldCommands::clearFieldList()
{
    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    handler->setFieldBuffer({u"cust_no"_s, u"cust_name"_s, u"remark"_s}, {u"1"_s, u"Ann"_s, u"note"_s}, 0);
    QCOMPARE(fieldNamed<TextEdit>(form, u"remark"_s)->toPlainText(), u"note"_s);

    handler->clearFieldBuffer(u"cust.*"_s);
    QCOMPARE(fieldNamed<LineEdit>(form, u"cust_no"_s)->text(), QString());
    QCOMPARE(fieldNamed<LineEdit>(form, u"cust_name"_s)->text(), QString());
    QCOMPARE(fieldNamed<TextEdit>(form, u"remark"_s)->toPlainText(), u"note"_s);

    handler->clearFieldBuffer(u"no_such"_s);
    handler->clearFieldBuffer(u"remark"_s);
    QCOMPARE(fieldNamed<TextEdit>(form, u"remark"_s)->toPlainText(), QString());
}

void TestFieldCommands::displayAt_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("clearLine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondShown");
    QTest::newRow("overwrite inside a label")
        << 3 << 4 << false << u"XY"_s << u"abXYefgh"_s << u"ijklmnop"_s << true;
    QTest::newRow("negative line does nothing")
        << -1 << 4 << false << u"XY"_s << u"abcdefgh"_s << u"ijklmnop"_s << true;
    QTest::newRow("other line is untouched")
        << 2 << 4 << false << u"XY"_s << u"abcdefgh"_s << u"ijklmnop"_s << true;
    QTest::newRow("clear line cuts and removes the rest")
        << 3 << 5 << true << u"ignored"_s << u"abc"_s << u"ijklmnop"_s << false;
}

void TestFieldCommands::displayAt()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, clearLine);
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, secondShown);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    QLabel *firstLabel = lineLabel(form, 2);
    QLabel *secondLabel = lineLabel(form, 12);
    QVERIFY(firstLabel && secondLabel);
    form->show();

    handler->displayAt(line, column, clearLine, text);
    QCOMPARE(firstLabel->text(), first);
    QCOMPARE(secondLabel->text(), second);
    QCOMPARE(secondLabel->isVisible(), secondShown);
}

void TestFieldCommands::setCursorIsAbsoluteAndClamped_data()
{
    QTest::addColumn<bool>("textEdit");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("expected");
    QTest::newRow("line edit, absolute") << false << 2 << 5 << 5;
    QTest::newRow("line edit, past the end") << false << 2 << 99 << 10;
    QTest::newRow("line edit, negative") << false << 6 << -3 << 0;
    QTest::newRow("text edit, absolute") << true << 2 << 5 << 5;
    QTest::newRow("text edit, past the end") << true << 0 << 99 << 10;
}

void TestFieldCommands::setCursorIsAbsoluteAndClamped()
{
    QFETCH(bool, textEdit);
    QFETCH(int, start);
    QFETCH(int, pos);
    QFETCH(int, expected);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    const QString value = u"0123456789"_s;
    if (textEdit) {
        auto *field = fieldNamed<TextEdit>(form, u"remark"_s);
        field->setPlainText(value);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(start);
        field->setTextCursor(cursor);
        form->setCurrentFocus(field);
        handler->setCursorPosition(pos);
        QCOMPARE(field->textCursor().position(), expected);
        QVERIFY(!field->textCursor().hasSelection());
    } else {
        auto *field = fieldNamed<LineEdit>(form, u"cust_name"_s);
        field->setText(value);
        field->setCursorPosition(start);
        form->setCurrentFocus(field);
        handler->setCursorPosition(pos);
        QCOMPARE(field->cursorPosition(), expected);
        QVERIFY(!field->hasSelectedText());
    }
}

void TestFieldCommands::nextFieldMovesTheCursor_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");
    QTest::newRow("by name") << u"cust_name"_s << u"cust_name"_s;
    QTest::newRow("next, any case") << u"Next"_s << u"cust_name"_s;
    QTest::newRow("previous") << u"previous"_s << u"remark"_s;
    QTest::newRow("current") << u"CURRENT"_s << u"cust_no"_s;
    QTest::newRow("unknown name stays") << u"no_such"_s << u"cust_no"_s;
}

void TestFieldCommands::nextFieldMovesTheCursor()
{
    QFETCH(QString, request);
    QFETCH(QString, expected);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    form->setCurrentFocus(fieldNamed<LineEdit>(form, u"cust_no"_s));
    handler->setFieldFocus(request);
    QWidget *focus = form->currentFocus();
    QVERIFY(focus);
    const QString colName = qobject_cast<LineEdit *>(focus) ? qobject_cast<LineEdit *>(focus)->colName
                                                            : qobject_cast<TextEdit *>(focus)->colName;
    QCOMPARE(colName, expected);
}

void TestFieldCommands::fieldOrderLinksMatchingNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("linked"); // Tab goes from cust_name to cust_no
    QTest::newRow("two names are linked") << QStringList{u"cust_name"_s, u"cust_no"_s} << true;
    QTest::newRow("unknown names in between")
        << QStringList{u"nothing"_s, u"cust_name"_s, u"nothing"_s, u"cust_no"_s} << true;
    QTest::newRow("one match changes nothing") << QStringList{u"cust_name"_s, u"nothing"_s} << false;
}

void TestFieldCommands::fieldOrderLinksMatchingNames()
{
    QFETCH(QStringList, names);
    QFETCH(bool, linked);

    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    auto *custName = fieldNamed<LineEdit>(form, u"cust_name"_s);
    auto *custNo = fieldNamed<LineEdit>(form, u"cust_no"_s);
    handler->setFieldOrder(names);
    // The next widget that Tab reaches.
    QWidget *next = custName->nextInFocusChain();
    while (next && next != custName && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next == custNo, linked);
}

void TestFieldCommands::loopBreakerCountsOneRun_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("breaksAt"); // index of the request that breaks, -1 for none
    QList<qint64> tight;
    QStringList same;
    for (int i = 0; i < 31; ++i) {
        tight.append(1000 + i * 10);
        same.append(u"f"_s);
    }
    QTest::newRow("30th request within the window") << tight << same << 29;
    QList<qint64> spaced;
    for (int i = 0; i < 31; ++i)
        spaced.append(i * 2001LL);
    QTest::newRow("requests 2001 ms apart") << spaced << same << -1;
    QList<qint64> edge = tight.mid(0, 29);
    edge.append(1000 + 2000); // the 30th exactly at the window's end still counts
    QTest::newRow("window end is inclusive") << edge << same.mid(0, 30) << 29;
    QStringList alternating;
    for (int i = 0; i < 31; ++i)
        alternating.append(i % 2 ? u"a"_s : u"b"_s);
    QTest::newRow("other field restarts the run") << tight << alternating << -1;
}

void TestFieldCommands::loopBreakerCountsOneRun()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QStringList, fields);
    QFETCH(int, breaksAt);

    NextFieldLoopBreaker breaker;
    int broken = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (breaker.admit(fields.at(i), times.at(i)) == NextFieldLoopBreaker::Verdict::Break) {
            QCOMPARE(broken, -1);
            broken = i;
            QCOMPARE(breaker.repeats(), NextFieldLoopBreaker::requestLimit);
            breaker.reset();
        }
    }
    QCOMPARE(broken, breaksAt);
}

void TestFieldCommands::loopIsBrokenAtTheThirtiethRequest()
{
    const auto handler = programWithForm();
    FglForm *form = handler->currentForm();
    auto *custNo = fieldNamed<LineEdit>(form, u"cust_no"_s);
    auto *custName = fieldNamed<LineEdit>(form, u"cust_name"_s);
    const QStringList before = incidentFiles();

    for (int i = 0; i < NextFieldLoopBreaker::requestLimit - 1; ++i) {
        form->setCurrentFocus(custNo);
        handler->setFieldFocus(u"cust_name"_s);
        QCOMPARE(form->currentFocus(), custName);
    }
    QVERIFY(incidentFiles() == before);

    form->b_getch_swin = false;
    form->setCurrentFocus(custNo);
    handler->setFieldFocus(u"cust_name"_s);
    QCOMPARE(form->currentFocus(), custNo); // the move is dropped
    QVERIFY(form->b_getch_swin);

    const QStringList after = incidentFiles();
    QCOMPARE(after.size(), before.size() + 1);
    QString added;
    for (const QString &name : after) {
        if (!before.contains(name))
            added = name;
    }
    QFile file(QDir(NYX::pendingIncidentDir()).filePath(added));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    QVERIFY(report.contains(u"NYX5 NEXTFIELD LOOP BROKEN"_s));
    QVERIFY(report.contains(u"field        : cust_name\n"_s));
    QVERIFY(report.contains(u"repeats      : 30 in "_s));
    QVERIFY(report.contains(u"held keys    : "_s));

    // The next request starts a new run and moves again.
    handler->setFieldFocus(u"cust_name"_s);
    QCOMPARE(form->currentFocus(), custName);
}

QTEST_MAIN(TestFieldCommands)
#include "tst_fieldcommands.moc"
