/*
 * Checks which context menus an FglForm builds and what their entries do. Forms get their fields
 * from XML put together by setLayout, or a button panel or ring menu set by hand, and the menus
 * are then flattened into Entry lists or plain texts that can be compared in one step. Menus the
 * form returns or fills are read directly. Menus it pops up are read and closed by a zero timer
 * started beforehand, since the popup may hold the caller in its own event loop. The tests build
 * their own form, so they do not depend on each other's order.
 */
#include "forms/eventfilter/formcontextmenus.h"
#include "forms/fglform.h"
#include "widgets/actions/action.h"
#include "widgets/fields/label.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The flags go in unchanged as further attributes of the FormField, for instance hidden="1". The
// id doubles as the grid row, so fields with different ids do not overlap, and it has to equal the
// field's position in the list given to setLayout.
QString labelField(const QString &column, int id, const QString &flags = QString())
{
    return u"<FormField colName=\"%1\" name=\"%1\" fieldId=\"%2\" %3><Label width=\"5\" posX=\"0\" "
           "posY=\"%2\" gridWidth=\"5\"/></FormField>"_s.arg(column)
               .arg(id)
               .arg(flags);
}

QString editField(const QString &column, int id)
{
    return u"<FormField colName=\"%1\" name=\"%1\" fieldId=\"%2\"><Edit width=\"5\" posX=\"8\" "
           "posY=\"%2\" gridWidth=\"5\"/></FormField>"_s.arg(column)
               .arg(id);
}

// The fields of a form, each one also in the form's screen record (by which fields are found).
void setLayout(FglForm &form, const QList<std::pair<QString, QString>> &fields)
{
    QString grid;
    QString links;
    for (const auto &[column, field] : fields) {
        grid += field;
        // The reference is the number of links already in the string, counted before this one is
        // appended: 0 for the first field, 2 for the third. It only points at the right field when
        // the fieldIds run from 0 in list order.
        links += u"<Link colName=\"%1\" fieldIdRef=\"%2\"/>"_s.arg(column).arg(links.count(u"<Link"_s));
    }
    QDomDocument document;
    // The two-argument arg() fills both places in one pass, so a percent sign inside the grid text
    // is not taken for a place marker.
    QVERIFY(document.setContent(
        u"<Form><Grid>%1</Grid><RecordView tabName=\"formonly\">%2</RecordView></Form>"_s.arg(grid, links)));
    form.setFormLayout(document);
}

Label *labelOf(FglForm &form, const QString &column)
{
    // The cast gives null both for an unknown column and for a field of another kind. Either way
    // the run is aborted, so callers use the result without a check.
    auto *label = qobject_cast<Label *>(form.findFieldByName(column));
    if (!label)
        qFatal("no label field %s", qPrintable(column));
    return label;
}

struct Entry
{
    QString text;
    bool checkable = false;
    bool checked = false;
    // QCOMPARE needs this to compare whole lists of entries, check marks included.
    bool operator==(const Entry &other) const = default;
};

// Separators become "--" and submenus their title in brackets, such as "[Show/Hide Fields]". The
// contents and check state of a submenu are not looked at.
QList<Entry> entriesOf(const QMenu *menu)
{
    QList<Entry> entries;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            entries.append({u"--"_s});
        else if (action->menu())
            entries.append({u"[%1]"_s.arg(action->menu()->title())});
        else
            entries.append({action->text(), action->isCheckable(), action->isChecked()});
    }
    return entries;
}

// Texts of the popup menu that the event opens (closed again at once); empty when none opens.
QStringList popupTextsFor(QWidget *target, const QPoint &pos)
{
    QStringList texts;
    // Started before the event is sent: if the form runs the popup in a nested event loop, only
    // something already queued can read and close it. If no popup opens, the timer fires in
    // processEvents() below and the list stays empty. That call also ensures the lambda runs while
    // the captured list still exists.
    QTimer::singleShot(0, target, [&texts] {
        if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const Entry &entry : entriesOf(popup))
                texts.append(entry.text);
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
    return texts;
}

// The action belongs to the panel; the returned pointer is for watching it. An empty key leaves
// the action without an accelerator, which matters for the command entries.
Action *panelAction(ActionMenu *panel, const QString &name, const QString &text, const QString &key)
{
    auto *action = new Action(name, text, panel);
    if (!key.isEmpty())
        action->setAcceleratorName(key);
    panel->createButton(name, text, QString(), action);
    return action;
}

} // namespace

class TestFormContextMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldSettingsListsTheOfferedLabels();
    void fieldSettingsWithoutLabelsIsNull();
    void commandEntriesMirrorThePanel();
    void helpEntriesNeedEnabledActions();
    void formMenuOnLabelsButNotInEdits();
    void commandMenuOffersTheShownRingMenuOptions();
};

void TestFormContextMenus::fieldSettingsListsTheOfferedLabels()
{
    FglForm form(u"w_kunden"_s);
    setLayout(form, {{u"alpha"_s, labelField(u"alpha"_s, 0)},
                     {u"beta"_s, labelField(u"beta"_s, 1, u"nohidemenu=\"1\""_s)},
                     {u"gamma"_s, labelField(u"gamma"_s, 2, u"hidden=\"1\""_s)},
                     {u"delta"_s, labelField(u"delta"_s, 3, u"noshow=\"1\""_s)},
                     {u"epsilon"_s, editField(u"epsilon"_s, 4)},
                     {u"zeta"_s, labelField(u"zeta"_s, 5)}});
    labelOf(form, u"alpha"_s)->setText(u"Alpha"_s);
    labelOf(form, u"beta"_s)->setText(u"Beta"_s);
    labelOf(form, u"delta"_s)->setText(u"Delta"_s);

    // The caller owns the returned menu. Declared after the form, it is also destroyed before it.
    std::unique_ptr<QMenu> menu(form.fieldSettingsMenu());
    QVERIFY(menu);
    QCOMPARE(menu->title(), u"Show/Hide Fields"_s);
    // beta opts out with nohidemenu, gamma is hidden and epsilon is an edit, so these three are
    // missing. delta is offered but unchecked because of noshow. zeta was given no text, so it
    // appears under its column name and without a check box.
    const QList<Entry> expected{{u"Alpha"_s, true, true},
                                {u"Delta"_s, true, false},
                                {u"zeta"_s},
                                {u"--"_s},
                                {u"Show Default Fields"_s}};
    QCOMPARE(entriesOf(menu.get()), expected);
    // The object name carries the column, not the visible text "Delta", so an entry can be traced
    // back to its field.
    QCOMPARE(menu->actions().at(1)->objectName(), u"delta"_s);
}

void TestFormContextMenus::fieldSettingsWithoutLabelsIsNull()
{
    FglForm form(u"w_kunden"_s);
    setLayout(form, {{u"alpha"_s, editField(u"alpha"_s, 0)},
                     {u"beta"_s, labelField(u"beta"_s, 1, u"nohidemenu=\"1\""_s)}});
    // An edit and an opted-out label leave nothing to offer, and the result is then null instead
    // of a menu holding just the default entry. Callers have to check for it.
    QVERIFY(!form.fieldSettingsMenu());
}

void TestFormContextMenus::commandEntriesMirrorThePanel()
{
    FglForm form(u"w_kunden"_s);
    auto *panel = new ActionMenu(QString(), QString());
    form.setActionMenu(panel);
    // Of these four buttons only 3004 is expected in the menu: accept has no accelerator, 3005 has
    // no text, and abschluss is left out although it has both.
    panelAction(panel, u"accept"_s, u"OK"_s, QString());
    panelAction(panel, u"abschluss"_s, u"Abschluss"_s, u"F12"_s);
    Action *print = panelAction(panel, u"3004"_s, u"Drucken"_s, u"F5"_s);
    panelAction(panel, u"3005"_s, QString(), u"F6"_s); // a hidden button
    QSignalSpy printed(print, &QAction::triggered);

    QMenu menu;
    form.addCommandButtonEntries(&menu);
    QCOMPARE(entriesOf(&menu), (QList<Entry>{{u"Drucken"_s}, {u"--"_s}}));
    QAction *entry = menu.actions().first();
    QVERIFY(!entry->isEnabled());

    // The entry follows the form: enabled once the form waits for input.
    form.b_getch_swin = true;
    // The menu is not really opened here, so the signal that would announce it is emitted by hand.
    // The new state may arrive through the event loop, hence the waiting check.
    Q_EMIT menu.aboutToShow();
    QTRY_VERIFY(entry->isEnabled());
    entry->trigger();
    QCOMPARE(printed.count(), 1);

    // A button that went away leaves the entry disabled and doing nothing.
    panel->removeButtonForAction(u"3004"_s);
    // Carries out deletions put off with deleteLater(), which need not happen while the test
    // function is still running. The entry is used afterwards, so it has to outlive the button.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!entry->isEnabled());
    entry->trigger();
    QCOMPARE(printed.count(), 1);
    Q_EMIT menu.aboutToHide();
}

void TestFormContextMenus::helpEntriesNeedEnabledActions()
{
    FglForm form(u"w_kunden"_s);
    setLayout(form, {{u"alpha"_s, editField(u"alpha"_s, 0)}});
    QMenu none;
    // Without help actions not even the separator is added, and a null field is accepted.
    form.addHelpEntries(&none, nullptr);
    QVERIFY(none.actions().isEmpty());

    auto *moduleHelp = new QAction(u"Hilfe"_s, &form);
    moduleHelp->setShortcut(QKeySequence(Qt::Key_F1));
    auto *fieldHelp = new QAction(u"Feldhilfe"_s, &form);
    fieldHelp->setShortcut(QKeySequence(Qt::Key_F2));
    form.addAction(moduleHelp);
    form.addAction(fieldHelp);
    QSignalSpy asked(moduleHelp, &QAction::triggered);

    QMenu elsewhere;
    form.addHelpEntries(&elsewhere, nullptr);
    // The entry text is fixed and shows the key; the action's own text "Hilfe" does not appear.
    // The F2 action exists as well, but without a field there is no field help entry.
    QCOMPARE(entriesOf(&elsewhere), (QList<Entry>{{u"--"_s}, {u"Module Help (F1)"_s}}));
    elsewhere.actions().last()->trigger();
    QCOMPARE(asked.count(), 1);

    auto *field = qobject_cast<QWidget *>(form.findFieldByName(u"alpha"_s));
    // The field is made the current one and also passed in, and now the F2 entry joins the F1
    // entry.
    form.setCurrentFocus(field);
    QMenu onField;
    form.addHelpEntries(&onField, field);
    QCOMPARE(entriesOf(&onField), (QList<Entry>{{u"--"_s}, {u"Module Help (F1)"_s}, {u"Field Help (F2)"_s}}));
}

void TestFormContextMenus::formMenuOnLabelsButNotInEdits()
{
    FglForm form(u"w_kunden"_s);
    setLayout(form, {{u"alpha"_s, labelField(u"alpha"_s, 0)}, {u"beta"_s, editField(u"beta"_s, 1)}});
    labelOf(form, u"alpha"_s)->setText(u"Alpha"_s);
    form.resize(400, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto *label = labelOf(form, u"alpha"_s);
    // The event goes to the form itself, at the centre of the label in form coordinates, so the
    // form has to work out from the position which field was hit.
    const QStringList onLabel = popupTextsFor(&form, label->mapTo(&form, label->rect().center()));
    QCOMPARE(onLabel, (QStringList{u"[Show/Hide Fields]"_s, u"--"_s, u"&Save Hard Copy"_s,
                                   u"&Print Hard Copy"_s, u"Copy Hard Copy to Clip&board"_s}));

    auto *edit = qobject_cast<QWidget *>(form.findFieldByName(u"beta"_s));
    QVERIFY(edit);
    // Over an edit the form opens no popup of its own, so the helper returns an empty list.
    QCOMPARE(popupTextsFor(&form, edit->mapTo(&form, edit->rect().center())), QStringList());
}

void TestFormContextMenus::commandMenuOffersTheShownRingMenuOptions()
{
    FglForm form(u"w_kunden"_s);
    form.resize(400, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.pushInteractionState(FglForm::MenuState);
    auto *menu = new RingMenu(u"Kunden"_s, &form, QString());
    form.setMenu(menu);
    // Three options get a button, the fourth is an action only. The popup is expected to hold just
    // the first two: "Intern" has no button and fgl_exit_menu is not visible.
    menu->createButton(1, u"Neu"_s, QString());
    menu->createButton(2, u"Suchen"_s, QString());
    menu->createButton(3, u"fgl_exit_menu"_s, QString());
    menu->createAction(4, u"Intern"_s);

    QStringList texts;
    // Queued before createContextMenu() for the same reason as in popupTextsFor. Visibility is
    // tested here because entriesOf would list hidden actions too.
    QTimer::singleShot(0, &form, [&texts] {
        if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : popup->actions()) {
                if (action->isVisible())
                    texts.append(action->text());
            }
            popup->close();
        }
    });
    form.createContextMenu(QPoint(10, 10));
    QCoreApplication::processEvents();
    QCOMPARE(texts, (QStringList{u"Neu"_s, u"Suchen"_s}));
    QVERIFY(!menu->getAction(u"fgl_exit_menu"_s)->isVisible());
}

QTEST_MAIN(TestFormContextMenus)
#include "tst_formcontextmenus.moc"
