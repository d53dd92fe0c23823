#include "assist/autocomplete/autocompletemanager.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/fields/lineedit.h"

#include <QDomDocument>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A form layout with the line-edit field "f0"; the field names an autocompletion request when it is given.
QDomDocument layoutWithField(const QString &request)
{
    const QString attribute = request.isNull() ? QString() : u"autocomplete=\"%1\""_s.arg(request);
    QDomDocument document;
    document.setContent(
        u"<Form name=\"f_ac\" width=\"20\" height=\"1\"><Grid width=\"20\" height=\"1\">"
        "<FormField name=\"formonly.f0\" colName=\"f0\" sqlTabName=\"formonly\" sqlType=\"CHAR(10)\" "
        "fieldId=\"0\" tabIndex=\"1\"><Edit width=\"10\" posX=\"0\" posY=\"0\" gridWidth=\"10\" %1/>"
        "</FormField></Grid></Form>"_s.arg(attribute));
    return document;
}

} // namespace

class TestAutocomplete : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldIsBoundOnlyWithEverythingGiven_data();
    void fieldIsBoundOnlyWithEverythingGiven();
    void secondBindingOfAFieldKeepsTheFirst();
    void formLayoutBindsFieldsThatNameARequest_data();
    void formLayoutBindsFieldsThatNameARequest();
};

void TestAutocomplete::fieldIsBoundOnlyWithEverythingGiven_data()
{
    QTest::addColumn<bool>("withField");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("withController");
    QTest::addColumn<bool>("bound");
    QTest::newRow("all given") << true << u"kunde"_s << true << true;
    QTest::newRow("no request text") << true << QString() << true << false;
    QTest::newRow("no screen controller") << true << u"kunde"_s << false << false;
    QTest::newRow("no field") << false << u"kunde"_s << true << false;
}

void TestAutocomplete::fieldIsBoundOnlyWithEverythingGiven()
{
    QFETCH(bool, withField);
    QFETCH(QString, request);
    QFETCH(bool, withController);
    QFETCH(bool, bound);
    ScreenHandler controller;
    QLineEdit field;
    AutocompleteManager::instance()->enableAutocomplete(withField ? &field : nullptr, request,
                                                        withController ? &controller : nullptr);
    QCOMPARE(AutocompleteManager::isEnabledFor(&field), bound);
    QCOMPARE(AutocompleteManager::requestFor(&field), bound ? request : QString());
}

void TestAutocomplete::secondBindingOfAFieldKeepsTheFirst()
{
    ScreenHandler controller;
    QLineEdit field;
    AutocompleteManager::instance()->enableAutocomplete(&field, u"kunde"_s, &controller);
    QTest::ignoreMessage(QtDebugMsg, "AutocompleteManager: Autocomplete already enabled for this field");
    AutocompleteManager::instance()->enableAutocomplete(&field, u"artikel"_s, &controller);
    QCOMPARE(AutocompleteManager::requestFor(&field), u"kunde"_s);
}

void TestAutocomplete::formLayoutBindsFieldsThatNameARequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("withController");
    QTest::addColumn<bool>("bound");
    QTest::newRow("request, controller alive") << u"kunde"_s << true << true;
    QTest::newRow("request, no controller") << u"kunde"_s << false << false;
    QTest::newRow("no request") << QString() << true << false;
}

void TestAutocomplete::formLayoutBindsFieldsThatNameARequest()
{
    QFETCH(QString, request);
    QFETCH(bool, withController);
    QFETCH(bool, bound);
    auto controller = std::make_unique<ScreenHandler>();
    FglForm form(u"w_ac"_s);
    if (withController)
        form.setScreenHandler(controller.get());
    form.setFormLayout(layoutWithField(request));
    auto *field = form.formElements()->findChild<LineEdit *>();
    QVERIFY(field);
    QCOMPARE(AutocompleteManager::isEnabledFor(field), bound);
    QCOMPARE(AutocompleteManager::requestFor(field), bound ? request : QString());
}

QTEST_MAIN(TestAutocomplete)
#include "tst_autocomplete.moc"
