#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"

#include "screenprogram.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The "touched" flag of every kind of field, as the program reads it from T of each SV: a field is
// touched once its value changed in the running statement, never by its default or by what the program
// displayed before the statement started.

namespace {

constexpr int kProgramId = 3;
constexpr int kProgramPid = 300;

const QStringList kFields{u"custno"_s, u"custname"_s, u"since"_s, u"notes"_s, u"country"_s, u"active"_s};

// T of every SV of the reply, by field name.
QHash<QString, QString> touchedFlags(const QString &reply)
{
    QDomDocument document;
    if (!document.setContent(reply))
        return {};
    QHash<QString, QString> flags;
    const QDomNodeList values = document.documentElement().elementsByTagName(u"SV"_s);
    for (int i = 0; i < values.count(); ++i) {
        const QDomElement sv = values.at(i).toElement();
        flags.insert(sv.attribute(u"FN"_s), sv.attribute(u"T"_s));
    }
    return flags;
}

// Every field "0" but the ones named.
QHash<QString, QString> touchedOnly(const QStringList &names)
{
    QHash<QString, QString> flags;
    for (const QString &field : kFields)
        flags.insert(field, names.contains(field) ? u"1"_s : u"0"_s);
    return flags;
}

using UserAction = std::function<void(FglForm *)>;

} // namespace

class TestTouchedFlags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void onlyWhatChangesInTheStatementIsTouched_data();
    void onlyWhatChangesInTheStatementIsTouched();
    void eachStatementStartsUntouched_data();
    void eachStatementStartsUntouched();

private:
    // The program displays values, then runs the statement over every field and waits.
    void startStatement(const QString &statement, bool withoutDefaults = false);
    // The program's next wait after a reply.
    void waitAgain() { m_handler->waitForEvent(); }
    // The reply to an ACCEPT (or another id) queued now.
    QHash<QString, QString> reply(const QString &id = u"ACCEPT"_s);
    template<typename T>
    T *field(const QString &name) const;

    std::unique_ptr<ScreenHandler> m_handler;
    FglForm *m_form = nullptr;
};

void TestTouchedFlags::init()
{
    m_handler = startedScreenProgram(kProgramId, kProgramPid);
    openWindowWithFixtureForm(*m_handler, u"w_kinds"_s, u"f_kinds"_s, u"fieldkinds_form.xml"_s);
    m_form = m_handler->currentForm();
    QVERIFY(m_form);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestTouchedFlags::cleanup()
{
    m_handler->closeAllWindows();
    m_handler.reset();
    m_form = nullptr;
}

template<typename T>
T *TestTouchedFlags::field(const QString &name) const
{
    for (T *widget : m_form->findChildren<T *>()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

void TestTouchedFlags::startStatement(const QString &statement, bool withoutDefaults)
{
    // Defaults of their own, and values the program displayed while no statement ran.
    field<LineEdit>(u"custname"_s)->defaultValue = u"Meier"_s;
    field<TextEdit>(u"notes"_s)->defaultValue = u"none"_s;
    field<ComboBox>(u"country"_s)->defaultValue = u"Schweiz"_s;
    m_handler->setFieldBuffer({u"custno"_s, u"since"_s, u"country"_s, u"active"_s},
                              {u"7"_s, u"01.02.2024"_s, u"DE"_s, u"Y"_s}, 0);
    m_handler->setFormOpts(statement, true, 0);
    m_handler->setFormOpts(statement, u"WITHOUT_DEFAULTS"_s, withoutDefaults ? 1 : 0);
    for (const QString &name : kFields)
        m_handler->setFieldEnabled(name, true, false, 0);
    m_handler->waitForEvent();
    QVERIFY(m_form->b_getch_swin);
}

QHash<QString, QString> TestTouchedFlags::reply(const QString &id)
{
    QSignalSpy replies(m_handler.get(), &ScreenHandler::fglFormResponse);
    Fgl::Event event;
    event.id = id;
    if (!m_form->addToQueue(event) || replies.isEmpty())
        return {};
    return touchedFlags(replies.first().first().toString());
}

void TestTouchedFlags::onlyWhatChangesInTheStatementIsTouched_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<UserAction>("action");
    QTest::addColumn<QStringList>("touched");

    const UserAction nothing = [](FglForm *) {};
    const auto typeInto = [](const QString &name, const QString &text) {
        return UserAction([name, text](FglForm *form) {
            QWidget *widget = form->findChild<QWidget *>(name);
            widget->setFocus();
            QTest::keyClicks(widget, text);
        });
    };
    QTest::newRow("nothing done") << u"INPUT"_s << nothing << QStringList();
    QTest::newRow("typed into the first field")
        << u"INPUT"_s << typeInto(u"custno"_s, u"42"_s) << QStringList{u"custno"_s};
    QTest::newRow("typed into the field holding a default")
        << u"INPUT"_s << typeInto(u"custname"_s, u"x"_s) << QStringList{u"custname"_s};
    QTest::newRow("typed into a text edit")
        << u"INPUT"_s << typeInto(u"notes"_s, u"abc"_s) << QStringList{u"notes"_s};
    QTest::newRow("date picked") << u"INPUT"_s << UserAction([](FglForm *form) {
        form->findChild<LineEdit *>(u"since"_s)->setText(u"03.04.2025"_s);
    }) << QStringList{u"since"_s};
    QTest::newRow("list entry picked") << u"INPUT"_s << UserAction([](FglForm *form) {
        form->findChild<ComboBox *>(u"country"_s)->setCurrentIndex(0);
    }) << QStringList{u"country"_s};
    QTest::newRow("check box clicked") << u"INPUT"_s << UserAction([](FglForm *form) {
        QTest::mouseClick(form->findChild<CheckBox *>(u"active"_s), Qt::LeftButton);
    }) << QStringList{u"active"_s};
    QTest::newRow("construct, nothing typed") << u"CONSTRUCT"_s << nothing << QStringList();
    QTest::newRow("construct, criterion typed")
        << u"CONSTRUCT"_s << typeInto(u"custno"_s, u">5"_s) << QStringList{u"custno"_s};
}

void TestTouchedFlags::onlyWhatChangesInTheStatementIsTouched()
{
    QFETCH(QString, statement);
    QFETCH(UserAction, action);
    QFETCH(QStringList, touched);
    startStatement(statement);
    action(m_form);
    QCOMPARE(reply(), touchedOnly(touched));
    // The flags last for the statement: the next reply reports them again.
    waitAgain();
    QCOMPARE(reply(u"ACCEPT"_s), touchedOnly(touched));
}

void TestTouchedFlags::eachStatementStartsUntouched_data()
{
    QTest::addColumn<bool>("freed");
    QTest::newRow("ended") << false;
    QTest::newRow("freed") << true;
}

void TestTouchedFlags::eachStatementStartsUntouched()
{
    QFETCH(bool, freed);
    startStatement(u"INPUT"_s);
    field<LineEdit>(u"custno"_s)->setFocus();
    QTest::keyClicks(field<LineEdit>(u"custno"_s), u"42"_s);
    QTest::mouseClick(field<CheckBox>(u"active"_s), Qt::LeftButton);
    // A value the program displays during the statement counts as a change.
    m_handler->setFieldBuffer({u"notes"_s}, {u"shown"_s}, 0);
    QCOMPARE(reply(), touchedOnly({u"custno"_s, u"active"_s, u"notes"_s}));

    if (freed)
        m_handler->free(u"INPUT"_s);
    else
        m_handler->setFormOpts(u"INPUT"_s, false, 0);
    const QHash<QString, QString> untouched = touchedOnly(QStringList());
    for (const QString &name : kFields)
        QCOMPARE(m_form->findChild<QWidget *>(name)->property("touched").toBool(), false);

    // The next statement over the same fields, with the values left in them.
    m_handler->setFormOpts(u"INPUT"_s, true, 0);
    m_handler->setFormOpts(u"INPUT"_s, u"WITHOUT_DEFAULTS"_s, 1);
    for (const QString &name : kFields)
        m_handler->setFieldEnabled(name, true, false, 0);
    waitAgain();
    QCOMPARE(reply(), untouched);
}

QTEST_MAIN(TestTouchedFlags)
#include "tst_touchedflags.moc"
