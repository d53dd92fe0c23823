/*
 * Tests checkFieldValue(), which judges a field's text when editing ends, and the AcceptGate that
 * holds ACCEPT back while a CONSTRUCT field has a wrong criterion. FakeCheckForm supplies the
 * dialog state and the gate and records the errors, toasts and jumps that the check asks for. In
 * CONSTRUCT, wrong text in an INTEGER or SMALLINT column blocks the gate until it is corrected,
 * whereas DECIMAL, SERIAL and DATE fields are emptied and leave the gate open. Outside CONSTRUCT a
 * wrong value is emptied, and without a dialog nothing is checked.
 */
#include "core/values/programenvironment.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/edit.h"
#include "widgets/validators/acceptgate.h"
#include "widgets/validators/fieldcheckhost.h"
#include "widgets/validators/fieldvaluecheck.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// States that FakeCheckForm::dialogState() reports to the check; one row further down uses the
// plain number 5 for an input array.
constexpr int kNoDialog = 0;
constexpr int kInput = 2;
constexpr int kConstruct = 3;

// This text and the next are compared in full, so a change of the wording in the check has to be
// repeated here.
const QString kConversionError = QStringLiteral("ERROR in Character conversion");
const QString kInvalidDate = QString::fromUtf8("Invalid date format — field cleared");

struct Toast
{
    QString text;
    // The starting values differ from the 1 and 3000 the tests expect, so an entry left unfilled
    // cannot pass.
    int type = -1;
    int durationMs = 0;
};

// A form as the value check uses it: records what it is asked to show, and owns the accept gate,
// wired the way the form wires it (accepted() to requestAccept(), acceptPassed() to its accept).
class FakeCheckForm : public QWidget, public FieldCheckHost
{
public:
    int state = kNoDialog;
    QStringList errors;
    QList<Toast> toasts;
    // Pointers for comparison only; the form does not own the fields through this list.
    QList<QWidget *> jumps;
    // As a member it is destroyed before the QWidget base class deletes its children, so fields in
    // the form's layout outlive the gate.
    AcceptGate gate;

    int dialogState() const override { return state; }
    void displayError(const QString &text) override { errors.append(text); }
    void showToast(const QString &text, int type, int durationMs) override
    {
        toasts.append({text, type, durationMs});
    }
    void jumpToField(QWidget *field) override { jumps.append(field); }
    AcceptGate *acceptGate() override { return &gate; }

    // What the form's slot for editingFinished() does.
    void watch(LineEdit *field)
    {
        // The form is the context object, so the connection ends with it; the field is the sender,
        // so the lambda cannot run once the field is gone.
        QObject::connect(field, &QLineEdit::editingFinished, this,
                         [this, field] { checkFieldValue(field, this); });
    }
};

// CONSTRUCT makes its fields free text, keeping the column type as the previous type.
void prepareForConstruct(LineEdit *field, const QString &sqlType)
{
    field->setEnabled(true);
    field->width = 10;
    // The order of the two types matters: the column type has to be set first to become the
    // previous type. The other way round, the check would find CHAR there and accept any text.
    field->setSqlType(sqlType);
    field->setSqlType(QStringLiteral("CHAR"));
    // Makes room for criteria longer than the width of 10, such as "1.1.2024:31.1.2024".
    field->setMaxLength(32767);
}

// Replaces the whole content, since the first key overwrites the selection. Return then makes the
// line edit emit editingFinished(), which runs the check if the field is watched.
void enterText(LineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestValueCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void constructIntegerHoldsAcceptBack();
    void acceptGateIsPerFieldAndPerStatement();
    void constructCriteria_data();
    void constructCriteria();
    void typeCheckOutsideConstruct_data();
    void typeCheckOutsideConstruct();
};

// The program environment is shared by the whole process. The date rows rely on this DBDATE: with
// "DMY4." the input 1.3.2024 is rewritten as 01.03.2024.
void TestValueCheck::init()
{
    NYX::clearProgramEnvironment();
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), QStringLiteral("DMY4."));
}

void TestValueCheck::constructIntegerHoldsAcceptBack()
{
    FakeCheckForm form;
    form.state = kConstruct;
    auto *layout = new QVBoxLayout(&form);
    auto *number = new Edit;
    // The layout hands the field to the form as its child, so the form deletes it.
    layout->addWidget(number);
    prepareForConstruct(number, QStringLiteral("INTEGER"));
    form.watch(number);
    QSignalSpy accepted(&form.gate, &AcceptGate::acceptPassed);
    form.show();

    enterText(number, QStringLiteral("abc"));
    QCOMPARE(number->text(), QStringLiteral("abc")); // kept for correction
    QCOMPARE(form.errors, QStringList{kConversionError});
    QCOMPARE(form.jumps, QList<QWidget *>{number});
    // The request is made while the field is blocked, and acceptPassed() must not follow.
    form.gate.requestAccept();
    QCOMPARE(accepted.size(), 0);

    // A valid criterion frees ACCEPT again, once per request.
    enterText(number, QStringLiteral("5"));
    QCOMPARE(form.errors.size(), 1);
    form.gate.requestAccept();
    // Two requests so far and one signal: the request made while the field was blocked is dropped,
    // not carried out later.
    QCOMPARE(accepted.size(), 1);

    // So does a query with operators, and an emptied field.
    enterText(number, QStringLiteral("x"));
    form.gate.requestAccept();
    QCOMPARE(accepted.size(), 1);
    enterText(number, QStringLiteral(">=10"));
    form.gate.requestAccept();
    QCOMPARE(accepted.size(), 2);
    enterText(number, QStringLiteral("1:9"));
    form.gate.requestAccept();
    QCOMPARE(accepted.size(), 3);
    enterText(number, QStringLiteral("y"));
    // clear() does not emit editingFinished(), so Return is needed to run the check on the empty
    // field and lift the block left by "y".
    number->clear();
    QTest::keyClick(number, Qt::Key_Return);
    form.gate.requestAccept();
    QCOMPARE(accepted.size(), 4);
}

// Calls checkFieldValue() directly, because setText() does not emit editingFinished() and these
// fields are not watched.
void TestValueCheck::acceptGateIsPerFieldAndPerStatement()
{
    FakeCheckForm form;
    form.state = kConstruct;
    Edit first;
    Edit second;
    prepareForConstruct(&first, QStringLiteral("SMALLINT"));
    prepareForConstruct(&second, QStringLiteral("INTEGER"));
    QSignalSpy accepted(&form.gate, &AcceptGate::acceptPassed);

    first.setText(QStringLiteral("a1"));
    checkFieldValue(&first, &form);
    // A valid criterion in another field does not clear the first one's block.
    second.setText(QStringLiteral("7"));
    checkFieldValue(&second, &form);
    form.gate.requestAccept();
    QCOMPARE(accepted.size(), 0);

    // The end of the statement (or the start of the next) never leaves ACCEPT dead.
    form.gate.reset();
    // The first field still holds "a1", yet ACCEPT passes: after reset() the gate no longer counts
    // the earlier failure and does not look at the text again.
    form.gate.requestAccept();
    QCOMPARE(accepted.size(), 1);

    // Nor does a blocking field that goes away.
    auto *transient = new Edit;
    prepareForConstruct(transient, QStringLiteral("INTEGER"));
    transient->setText(QStringLiteral("z"));
    checkFieldValue(transient, &form);
    // Makes sure the field really blocks; otherwise the request after its deletion would pass
    // without proving anything.
    QVERIFY(form.gate.isBlocked());
    delete transient;
    form.gate.requestAccept();
    QCOMPARE(accepted.size(), 2);
}

void TestValueCheck::constructCriteria_data()
{
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<bool>("dateField");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("toasts");

    QTest::newRow("DECIMAL comparison") << "DECIMAL(8,2)" << false << ">12.5"
                                        << ">12.5" << 0 << 0;
    QTest::newRow("DECIMAL range") << "DECIMAL(8,2)" << false << "1.5:7"
                                   << "1.5:7" << 0 << 0;
    QTest::newRow("DECIMAL list") << "DECIMAL(8,2)" << false << "1|2|3"
                                  << "1|2|3" << 0 << 0;
    // Emptied with one error and no block, whereas "abc" in the INTEGER field above is kept and
    // blocks ACCEPT.
    QTest::newRow("DECIMAL letters removed") << "DECIMAL(8,2)" << false << "12a"
                                             << "" << 1 << 0;
    QTest::newRow("SERIAL letters removed") << "SERIAL" << false << "x5"
                                            << "" << 1 << 0;
    QTest::newRow("SERIAL comparison") << "SERIAL" << false << "<100"
                                       << "<100" << 0 << 0;
    QTest::newRow("CHAR anything") << "CHAR(10)" << false << "ab*"
                                   << "ab*" << 0 << 0;
    // The operator stays in front and only the date behind it is brought into the DBDATE layout;
    // in the rows for ranges and lists, both dates are rewritten.
    QTest::newRow("date rewritten with its operator") << "DATE" << true << ">=1.2.2024"
                                                      << ">=01.02.2024" << 0 << 0;
    QTest::newRow("date range rewritten") << "DATE" << true << "1.1.2024:31.1.2024"
                                          << "01.01.2024:31.01.2024" << 0 << 0;
    QTest::newRow("date list rewritten") << "DATE" << true << "1.1.2024|2.1.2024"
                                         << "01.01.2024|02.01.2024" << 0 << 0;
    QTest::newRow("invalid date removed") << "DATE" << true << "32.1.2024"
                                          << "" << 0 << 1;
    // One bad part discards the whole criterion, the valid 1.1.2024 included, and gives a single
    // toast.
    QTest::newRow("list with one invalid date removed") << "DATE" << true << "1.1.2024|abc"
                                                        << "" << 0 << 1;
}

void TestValueCheck::constructCriteria()
{
    QFETCH(QString, sqlType);
    QFETCH(bool, dateField);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, errors);
    QFETCH(int, toasts);

    FakeCheckForm form;
    form.state = kConstruct;
    // The cast gives both branches the common type LineEdit *. The field is declared after the
    // form and so is destroyed before it.
    std::unique_ptr<LineEdit> field(dateField ? static_cast<LineEdit *>(new DateEdit) : new Edit);
    prepareForConstruct(field.get(), sqlType);
    field->setText(text);
    checkFieldValue(field.get(), &form);

    QCOMPARE(field->text(), expected);
    QCOMPARE(form.errors.size(), errors);
    if (errors > 0)
        QCOMPARE(form.errors.first(), kConversionError);
    QCOMPARE(form.toasts.size(), toasts);
    if (toasts > 0) {
        QCOMPARE(form.toasts.first().text, kInvalidDate);
        QCOMPARE(form.toasts.first().type, 1);
        QCOMPARE(form.toasts.first().durationMs, 3000);
    }
    // Holds for the types listed above, whose wrong text is removed at once and leaves nothing to
    // wait for.
    QVERIFY(!form.gate.isBlocked());
}

void TestValueCheck::typeCheckOutsideConstruct_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<bool>("dateField");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("toasts");

    QTest::newRow("invalid date emptied with the toast") << kInput << "DATE" << true << "31.02.2024"
                                                         << "" << 0 << 1;
    QTest::newRow("date in the DBDATE layout") << kInput << "DATE" << true << "1.3.2024"
                                               << "01.03.2024" << 0 << 0;
    QTest::newRow("two-digit year in the 2000s") << kInput << "DATE" << true << "1.3.24"
                                                 << "01.03.2024" << 0 << 0;
    QTest::newRow("INTEGER letters emptied with the status error") << kInput << "INTEGER" << false << "12x"
                                                                   << "" << 1 << 0;
    // Digits and points alone are not enough: "1.2.3" is no number and is emptied like letters.
    QTest::newRow("DECIMAL letters in an input array") << 5 << "DECIMAL(8,2)" << false << "1.2.3"
                                                       << "" << 1 << 0;
    QTest::newRow("line feeds removed in INPUT") << kInput << "CHAR(10)" << false << "a\nb"
                                                 << "ab" << 0 << 0;
    // The same impossible date that the first row empties stays as it is when no dialog is active.
    QTest::newRow("no dialog: nothing checked") << kNoDialog << "DATE" << true << "31.02.2024"
                                                << "31.02.2024" << 0 << 0;
}

void TestValueCheck::typeCheckOutsideConstruct()
{
    QFETCH(int, state);
    QFETCH(QString, sqlType);
    QFETCH(bool, dateField);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, errors);
    QFETCH(int, toasts);

    FakeCheckForm form;
    form.state = state;
    std::unique_ptr<LineEdit> field(dateField ? static_cast<LineEdit *>(new DateEdit) : new Edit);
    field->width = 10;
    field->setSqlType(sqlType);
    field->setValidator(nullptr); // the value may come from the server or a paste
    field->setText(text);
    checkFieldValue(field.get(), &form);

    QCOMPARE(field->text(), expected);
    // The count serves as yes or no here: a value other than 0 expects exactly one conversion
    // error.
    QCOMPARE(form.errors, errors ? QStringList{kConversionError} : QStringList());
    QCOMPARE(form.toasts.size(), toasts);
    if (toasts > 0) {
        QCOMPARE(form.toasts.first().text, kInvalidDate);
        QCOMPARE(form.toasts.first().type, 1);
        QCOMPARE(form.toasts.first().durationMs, 3000);
    }
    // The jump back to the field belongs to CONSTRUCT, where the wrong text is kept for
    // correction; here the value is already gone.
    QVERIFY(form.jumps.isEmpty());
}

QTEST_MAIN(TestValueCheck)
#include "tst_validators_valuecheck.moc"
