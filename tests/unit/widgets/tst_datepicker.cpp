/*
 * Drives the calendar popup of a date field from opening to closing and checks the day it shows,
 * the text it writes back and the field's touched property. A test sets DBDATE, shows a DateForm
 * and opens the popup through it; the popup is then found among the application's top-level
 * widgets. DBDATE has to be set before the picker opens, because it decides how the field's text
 * is read and how the picked day is written. The cleanup step waits for the popup to go, so that
 * the next test starts without one.
 */
#include "core/values/programenvironment.h"
#include "widgets/calendar/calendar.h"
#include "widgets/calendar/popupcalendar.h"
#include "widgets/fields/dateedit.h"

#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

void setDbdate(const QString &value)
{
    // The whole program environment is dropped first, so no DBDATE survives from an earlier row.
    // An empty value therefore means that DBDATE is unset, not set to an empty text.
    NYX::clearProgramEnvironment();
    if (!value.isEmpty())
        NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), value);
}

PopupCalendar *openPopup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Visibility matters: a popup that was closed but not yet deleted is still a top-level
        // widget and must not count as open.
        if (auto *popup = qobject_cast<PopupCalendar *>(widget); popup && popup->isVisible())
            return popup;
    }
    return nullptr;
}

// The day grid, which takes the keys of the calendar.
QTableView *dayGrid(PopupCalendar *popup)
{
    return popup->calendar()->findChild<QTableView *>();
}

// A form window with a date field; the field's button opens the picker through the slot, as the
// form's click handling does.
class DateForm : public QWidget
{
public:
    // Created without a parent; the layout in the constructor hands it to the form, which then
    // deletes it.
    DateEdit *field = new DateEdit;

    DateForm()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(field);
        field->setEnabled(true);
        field->width = 20;
        field->setSqlType(QStringLiteral("DATE"));
        move(100, 100);
        resize(300, 60);
    }

    bool showActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

    // Returns null if no visible popup came up, so callers check the result before using it. The
    // property is reset only after the text is set, so a later true comes from the picker and not
    // from this preparation.
    PopupCalendar *openPicker(const QString &text)
    {
        field->setText(text);
        field->setProperty("touched", false);
        QMetaObject::invokeMethod(field, "buttonClicked");
        PopupCalendar *popup = openPopup();
        if (popup)
            QTest::qWaitForWindowActive(popup);
        return popup;
    }
};

} // namespace

class TestDatePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void opensOnTheFieldsDayAndWritesThePick();
    void leavingWithoutPickChangesNothing_data();
    void leavingWithoutPickChangesNothing();
    void readsTheFieldsDate_data();
    void readsTheFieldsDate();
    void opensUnderTheField();
    void keyboardReachesTheDaysAtOnce();
};

// Runs after each test function and each data row. The check comes last because a failing QVERIFY
// returns at once and would leave the popups undeleted for the next test.
void TestDatePicker::cleanup()
{
    // No popup may outlive its test.
    const bool gone = QTest::qWaitFor([] { return !openPopup(); });
    // Guarded pointers, because deleting one widget can take another one of the list with it; its
    // entry then becomes null and deleting it does nothing.
    QList<QPointer<QWidget>> leftovers;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<PopupCalendar *>(widget))
            leftovers.append(widget);
    }
    qDeleteAll(leftovers);
    QVERIFY(gone);
}

void TestDatePicker::opensOnTheFieldsDayAndWritesThePick()
{
    setDbdate(QStringLiteral("DMY4."));
    DateForm form;
    QVERIFY(form.showActive());
    PopupCalendar *popup = form.openPicker(QStringLiteral("31.12.2024"));
    QVERIFY(popup);
    QCOMPARE(popup->calendar()->selectedDate(), QDate(2024, 12, 31));
    QCOMPARE(form.field->text(), QStringLiteral("31.12.2024"));

    // Moving through the days writes nothing; Enter on a day picks it.
    QPointer<PopupCalendar> watched(popup);
    QTableView *grid = dayGrid(popup);
    QVERIFY(grid);
    // One key press left goes from the 31st to the 30th in the calendar only; text and property
    // stay as they were.
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(popup->calendar()->selectedDate(), QDate(2024, 12, 30));
    QCOMPARE(form.field->text(), QStringLiteral("31.12.2024"));
    QCOMPARE(form.field->property("touched"), QVariant(false));

    popup->calendar()->setSelectedDate(QDate(2024, 3, 5));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(form.field->text(), QStringLiteral("05.03.2024"));
    QCOMPARE(form.field->property("touched"), QVariant(true));
    // The popup deletes itself through the event loop after the pick, hence the guarded pointer
    // and the wait.
    QTRY_VERIFY(!watched);
}

void TestDatePicker::leavingWithoutPickChangesNothing_data()
{
    QTest::addColumn<QString>("dbdate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("shown");

    const QDate today = QDate::currentDate();
    QTest::newRow("a date") << "DMY4."
                            << "31.12.2024" << QDate(2024, 12, 31);
    QTest::newRow("an empty field opens on today") << "DMY4."
                                                   << "" << today;
    QTest::newRow("a CONSTRUCT range opens on today") << "DMY4."
                                                      << "1.1.2024:31.1.2024" << today;
    QTest::newRow("no DBDATE") << ""
                               << "anything" << today;
}

void TestDatePicker::leavingWithoutPickChangesNothing()
{
    QFETCH(QString, dbdate);
    QFETCH(QString, text);
    QFETCH(QDate, shown);

    setDbdate(dbdate);
    DateForm form;
    QVERIFY(form.showActive());
    QPointer<PopupCalendar> popup = form.openPicker(text);
    QVERIFY(popup);
    QCOMPARE(popup->calendar()->selectedDate(), shown);

    // A click elsewhere: the form window becomes active again and the popup goes.
    form.activateWindow();
    QTRY_VERIFY(!popup);
    QCOMPARE(form.field->text(), text);
    QCOMPARE(form.field->property("touched"), QVariant(false));
}

void TestDatePicker::readsTheFieldsDate_data()
{
    QTest::addColumn<QString>("dbdate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("written");

    QTest::newRow("DMY2.: two-digit years in the 2000s") << "DMY2."
                                                         << "01.02.03" << QDate(2003, 2, 1) << "05.03.24";
    QTest::newRow("DMY4.: a short year by the DBDATE rules") << "DMY4."
                                                             << "1.2.03" << QDate(2003, 2, 1) << "05.03.2024";
    // This day exists only if 00 is read as 2000, since 1900 was not a leap year.
    QTest::newRow("29 February of a two-digit leap year") << "DMY2."
                                                          << "29.02.00" << QDate(2000, 2, 29) << "05.03.24";
    // The blanks around the date are skipped on reading and do not come back in the written text.
    QTest::newRow("Y4MD-") << "Y4MD-"
                           << " 2024-07-09 " << QDate(2024, 7, 9) << "2024-03-05";
    // Without DBDATE there is no layout to write a day in; the field keeps its text.
    QTest::newRow("no DBDATE writes nothing") << ""
                                              << "09.07.2024" << QDate::currentDate() << "09.07.2024";
}

void TestDatePicker::readsTheFieldsDate()
{
    QFETCH(QString, dbdate);
    QFETCH(QString, text);
    QFETCH(QDate, shown);
    QFETCH(QString, written);

    setDbdate(dbdate);
    DateForm form;
    QVERIFY(form.showActive());
    PopupCalendar *popup = form.openPicker(text);
    QVERIFY(popup);
    QCOMPARE(popup->calendar()->selectedDate(), shown);

    popup->calendar()->setSelectedDate(QDate(2024, 3, 5));
    // This is the Enter key of the number pad; the other tests pick with Return, and both have to
    // work.
    QTest::keyClick(dayGrid(popup), Qt::Key_Enter);
    QCOMPARE(form.field->text(), written);
}

void TestDatePicker::opensUnderTheField()
{
    setDbdate(QStringLiteral("DMY4."));
    DateForm form;
    QVERIFY(form.showActive());
    QPointer<PopupCalendar> popup = form.openPicker(QString());
    QVERIFY(popup);
    // The popup starts at the field's left edge and overlaps its bottom by 3 pixels: under a field
    // 24 pixels high it begins at y = 21.
    QCOMPARE(popup->pos(), form.field->mapToGlobal(QPoint(0, form.field->height() - 3)));
    QCOMPARE(popup->size(), popup->calendar()->sizeHint());
    QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    popup->close();
    QTRY_VERIFY(!popup);
}

void TestDatePicker::keyboardReachesTheDaysAtOnce()
{
    // The user opens the picker and goes on with the keyboard alone: the keys the window system
    // delivers to the popup must move through the days, and Enter must pick one.
    setDbdate(QStringLiteral("DMY4."));
    DateForm form;
    QVERIFY(form.showActive());
    QPointer<PopupCalendar> popup = form.openPicker(QStringLiteral("31.12.2024"));
    QVERIFY(popup);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dayGrid(popup)));

    // The key goes to the native window and not to the grid, so Qt has to route it by focus.
    // Sending it to the grid would pass even if the grid had no focus.
    QTest::keyClick(popup->windowHandle(), Qt::Key_Left);
    QCOMPARE(popup->calendar()->selectedDate(), QDate(2024, 12, 30));
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
    QCOMPARE(form.field->text(), QStringLiteral("30.12.2024"));
    QTRY_VERIFY(!popup);
}

QTEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
