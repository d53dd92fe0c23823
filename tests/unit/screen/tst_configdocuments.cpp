/*
 * Tests how configuration documents take effect in a program: icons and shortcuts in
 * CommandTables, and style, tool bar, start menu, action and colour documents in ProgramDocuments.
 * The table tests feed XML straight to CommandTables, while most document tests use TestController
 * and TestWindow, which stand in for the program and record what they are handed. One test runs a
 * real ScreenHandler whose slots a worker thread calls by name. Expected warnings are announced
 * before the call that causes them, and queued calls run only once a QTRY macro spins the event
 * loop.
 */
#include "core/files/xmldocumentcache.h"
#include "forms/fglform.h"
#include "forms/styles/formcolorstrip.h"
#include "screen/config/commandtables.h"
#include "screen/config/configdocumenthost.h"
#include "screen/config/programdocuments.h"
#include "screen/screenhandler.h"
#include "widgets/actions/action.h"
#include "widgets/actions/actions.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>

namespace {

// A program window as the configuration documents reach it: a content area with the colour strip.
class TestWindow : public QWidget, public ConfigDocumentForm
{
public:
    explicit TestWindow(const QString &name, bool placeholder = false)
        : m_name(name)
        , m_placeholder(placeholder)
    {
        auto *layout = new QVBoxLayout(this);
        // Without margins or spacing the 20 pixel high content starts at the top edge and the
        // strip follows directly below. formColoursPaintTheStrip() relies on this when it reads a
        // pixel at height 2.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *content = new QWidget(this);
        content->setFixedSize(60, 20);
        layout->addWidget(content);
        strip = new FormColorStrip(this);
        layout->addWidget(strip);
    }

    // Owned by the window as a child widget; public so that tests can check its visibility and
    // position.
    FormColorStrip *strip = nullptr;
    // Each document received is appended, so a test can tell none from one and see repeated
    // deliveries.
    QList<QDomDocument> startMenus;

    QString formName() const override { return m_name; }
    bool isPlaceholder() const override { return m_placeholder; }
    void setStartMenu(const QDomDocument &document) override { startMenus.append(document); }
    // Passed on to a real strip, so the colour can be checked in the painted pixels.
    void showColorStrip(const QString &color) override { strip->showColor(color); }

private:
    QString m_name;
    bool m_placeholder;
};

// Holds plain pointers and owns none of the windows, which the tests keep on their stacks. A test
// that needs a current window must set it in addition to filling the list.
class TestController : public ConfigDocumentHost
{
public:
    QList<TestWindow *> windows;
    TestWindow *current = nullptr;
    QList<MessageBoxRequest> boxes;

    int windowCount() const override { return static_cast<int>(windows.size()); }
    ConfigDocumentForm *currentConfigForm() const override { return current; }
    // ConfigDocumentForm is the second base class of TestWindow, so each pointer has to be
    // converted on its own. The range constructor does that, whereas the list type itself cannot
    // be cast.
    QList<ConfigDocumentForm *> configForms() const override
    {
        return QList<ConfigDocumentForm *>(windows.cbegin(), windows.cend());
    }
    // Recorded instead of shown, so no dialog waits for a click during the run.
    void showMessageBox(const MessageBoxRequest &request) override { boxes.append(request); }
};

// Returns an empty string for a null document, so a comparison with a root name then fails without
// a crash.
QString rootName(const QDomDocument &document)
{
    return document.documentElement().tagName();
}

} // namespace

class TestConfigDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInShortcutsLaterEntryWins();
    void builtInIconList();
    void iconLookups_data();
    void iconLookups();
    void commandForKeySequence();
    void builtInsOnlyFillEmptyTables();
    void documentsFromAnotherThreadAreParsedOnTheGuiThread();
    void controllerTakesDocumentTextsQueuedByName();
    void styleSyntaxErrorAsksForProtocolErrorBox();
    void documentsWithoutErrorBox();
    void actionDocumentsFillThreeSlots();
    void formColoursPaintTheStrip();
    void formColourDocumentNeedsForms();
    void startMenuReachesWindows();
    void unreadableStyleFile();
};

void TestConfigDocuments::builtInShortcutsLaterEntryWins()
{
    CommandTables tables;
    tables.loadBuiltInDefaults();
    // Several commands may share one key: this one and the next two all lead to Escape.
    QCOMPARE(tables.shortcutForCommand(QStringLiteral("Ende")), QStringLiteral("Escape"));
    QCOMPARE(tables.shortcutForCommand(QStringLiteral("Abbruch")), QStringLiteral("Escape"));
    QCOMPARE(tables.shortcutForCommand(QStringLiteral("cancel")), QStringLiteral("Escape"));
    QCOMPARE(tables.shortcutForCommand(QStringLiteral("delete")), QStringLiteral("F4"));
    QCOMPARE(tables.shortcutForCommand(QStringLiteral("accept")), QStringLiteral("Ctrl+S"));
    QCOMPARE(tables.shortcutForCommand(QStringLiteral("Zurück")), QStringLiteral("Left"));
    // Keys are exact: the entry with a name is not found under its text.
    QVERIFY(tables.shortcutForCommand(QStringLiteral("Ok")).isEmpty());
    // Shortcut lookup respects case, unlike iconForText(), which finds "Listen" under "listen" in
    // commandForKeySequence().
    QVERIFY(tables.shortcutForCommand(QStringLiteral("ende")).isEmpty());
    // Adding or removing a command in the built-in shortcuts has to change this number too.
    QCOMPARE(tables.shortcutCount(), 16);
}

void TestConfigDocuments::builtInIconList()
{
    const QDomDocument document = loadXmlDocumentCached(CommandTables::builtInIconDocumentPath());
    QCOMPARE(rootName(document), QStringLiteral("IconList"));
    int icons = 0;
    int named = 0;
    // Collects the keys the table should use: the name if there is one, otherwise the text.
    // Entries with the same key collapse into one, so the table is compared with this set and not
    // with the 301 elements.
    QSet<QString> keys;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        QCOMPARE(e.tagName(), QStringLiteral("Icon"));
        // Both attributes must be present, but they may be empty.
        QVERIFY(e.hasAttribute(QStringLiteral("color")) &&
                e.hasAttribute(QStringLiteral("background_color")));
        ++icons;
        const QString name = e.attribute(QStringLiteral("name"));
        named += name.isEmpty() ? 0 : 1;
        keys.insert(name.isEmpty() ? e.attribute(QStringLiteral("text")) : name);
    }
    QCOMPARE(icons, 301);
    QCOMPARE(named, 8);
    // Every icon the list names is one of ours in the resources.
    QStringList missing;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        QString icon = e.attribute(QStringLiteral("icon"));
        // A name without the ending is completed just as iconForText() does it, so "suchen" is
        // looked for as "suchen.svg".
        if (!icon.endsWith(QLatin1String(".svg")))
            icon += QLatin1String(".svg");
        if (!QFile::exists(QStringLiteral(":pics/svg/") + icon))
            missing.append(icon);
    }
    // The missing names are gathered first so that a failure lists them all at once.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));

    CommandTables tables;
    tables.loadBuiltInDefaults();
    QCOMPARE(tables.iconCount(), keys.size());
    // A sample of the function keys up to f30; the check below fixes f30 as the last one.
    for (const char *fkey : {"f1", "f2", "f5", "f12", "f30"})
        QVERIFY2(tables.iconEntry(QLatin1String(fkey)), fkey);
    QVERIFY(!tables.iconEntry(QStringLiteral("f31")));
}

// An empty entryIcon means that no entry is expected. entryIcon is the name as stored in the
// entry, while iconForText is the completed file name.
void TestConfigDocuments::iconLookups_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("entryText");
    QTest::addColumn<QString>("entryIcon");
    QTest::addColumn<QString>("iconForText");
    QTest::newRow("named entry under its name") << "accept"
                                                << "OK"
                                                << "ok_F12.svg"
                                                << "ok_F12.svg";
    // "OK" is the text of the entry named "accept". Having a name, that entry is not reachable
    // through its text.
    QTest::newRow("named entry not under its text") << "OK"
                                                    << ""
                                                    << ""
                                                    << "";
    QTest::newRow("cancel") << "cancel"
                            << "Abbruch"
                            << "escape.svg"
                            << "escape.svg";
    QTest::newRow("unnamed entry under its text") << "Drucken"
                                                  << "Drucken"
                                                  << "drucken.svg"
                                                  << "drucken.svg";
    // Here the two columns differ: the entry keeps "suchen", and only iconForText() adds the
    // ending.
    QTest::newRow("icon without ending") << "Aktuell"
                                         << "Aktuell"
                                         << "suchen"
                                         << "suchen.svg";
    QTest::newRow("function key") << "f5"
                                  << "f5"
                                  << "f5.svg"
                                  << "f5.svg";
    QTest::newRow("unknown") << "Gibt es nicht"
                             << ""
                             << ""
                             << "";
}

void TestConfigDocuments::iconLookups()
{
    QFETCH(QString, key);
    QFETCH(QString, entryText);
    QFETCH(QString, entryIcon);
    QFETCH(QString, iconForText);
    CommandTables tables;
    tables.loadBuiltInDefaults();
    const std::optional<CommandIcon> entry = tables.iconEntry(key);
    // The entry must exist exactly when the row gives an icon for it.
    QCOMPARE(bool(entry), !entryIcon.isEmpty());
    // For an unknown key the optional is empty and must not be dereferenced.
    if (entry) {
        QCOMPARE(entry->text, entryText);
        QCOMPARE(entry->icon, entryIcon);
    }
    QCOMPARE(tables.iconForText(key), iconForText);
}

void TestConfigDocuments::commandForKeySequence()
{
    CommandTables tables;
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral(
        "<X><Icon text=\"Listen\" icon=\"drucken.PNG\"/><Icon text=\"Logo\" icon=\"firmenlogo.PNG\"/>"
        "<Shortcut name=\"suche\" shortcut=\"Ctrl-F5\"/><Shortcut text=\"Andere\" shortcut=\"ctrl+f5\"/>"
        "<Shortcut text=\"Leer\" shortcut=\"\"/><shortcut text=\"ignored\" shortcut=\"F9\"/></X>")));
    // The root element's name plays no part, and icons and shortcuts may be mixed in one document.
    // Child names are matched exactly, so the lower-case "shortcut" element is skipped.
    tables.parseXmlFile(document);
    // "Ctrl-F5" and "ctrl+f5" both mean this key, so notation and case do not matter. The answer
    // is "suche", which stands first in the document.
    QCOMPARE(tables.commandForKeySequence(QKeySequence(Qt::CTRL | Qt::Key_F5)), QStringLiteral("suche"));
    QVERIFY(tables.commandForKeySequence(QKeySequence(Qt::Key_F9)).isEmpty());
    // An empty key sequence finds nothing, although the entry "Leer" has an empty shortcut.
    QVERIFY(tables.commandForKeySequence(QKeySequence()).isEmpty());
    // Found ignoring case; an upper-case ending whose SVG exists gives the SVG.
    QCOMPARE(tables.iconForText(QStringLiteral("listen")), QStringLiteral("drucken.svg"));
    // No SVG exists for this icon, so the name stays as it was written.
    QCOMPARE(tables.iconForText(QStringLiteral("Logo")), QStringLiteral("firmenlogo.PNG"));

    // Only the icons are cleared. The shortcut survives, and it comes back as it was written, with
    // the hyphen.
    tables.clearmenuCommands();
    QVERIFY(tables.isIconTableEmpty());
    QCOMPARE(tables.shortcutForCommand(QStringLiteral("suche")), QStringLiteral("Ctrl-F5"));
}

void TestConfigDocuments::builtInsOnlyFillEmptyTables()
{
    CommandTables tables;
    tables.parseXmlText(
        QStringLiteral("<ShortcutList><Shortcut name=\"x\" shortcut=\"F9\"/></ShortcutList>"));
    // Each table is judged separately: the shortcuts already hold F9 and stay at one entry, while
    // the empty icon table is filled.
    tables.loadBuiltInDefaults();
    QCOMPARE(tables.shortcutCount(), 1);
    QVERIFY(!tables.isIconTableEmpty());

    // A text that does not parse changes nothing.
    const qsizetype icons = tables.iconCount();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Icon or shortcut document not read")));
    // The Icon element is never closed, so the text is not well-formed and the icon count must
    // stay the same.
    tables.parseXmlText(QStringLiteral("<IconList><Icon text=\"a\" icon=\"b\"></IconList>"));
    QCOMPARE(tables.iconCount(), icons);
}

void TestConfigDocuments::documentsFromAnotherThreadAreParsedOnTheGuiThread()
{
    CommandTables tables;
    // The lambda uses the local table by reference, so the thread must have ended before this
    // function returns.
    QThread *worker = QThread::create([&tables] {
        tables.clearmenuCommands();
        tables.parseXmlText(QStringLiteral("<IconList><Icon text=\"Neu\" icon=\"neu.svg\"/></IconList>"));
    });
    worker->start();
    // wait() blocks without processing events, so the calls queued by the worker are still pending
    // afterwards and the table can be checked as untouched.
    QVERIFY(worker->wait(10000));
    delete worker;
    // Nothing was touched from the worker; the queued calls run here, in order.
    QVERIFY(tables.isIconTableEmpty());
    // Now the event loop runs the clear and then the parse. In the opposite order the table would
    // end up empty and this check would time out.
    QTRY_VERIFY(!tables.isIconTableEmpty());
    QCOMPARE(tables.iconForText(QStringLiteral("Neu")), QStringLiteral("neu.svg"));
}

void TestConfigDocuments::controllerTakesDocumentTextsQueuedByName()
{
    ScreenHandler handler;
    handler.createWindow(QStringLiteral("w_icons"));
    FglForm *form = handler.currentForm();
    QVERIFY(form);
    // Kept to show later that the documents replace this object instead of changing it.
    Actions *earlier = form->formActions().definitions();
    const qsizetype earlierCount = earlier->actions().size();
    // The handler starts with the built-in icons, which makes the later drop to a single one
    // visible.
    QVERIFY(handler.commandTables()->iconCount() > 100);

    // The protocol worker queues the texts by slot name; every call is accepted and nothing is parsed
    // or touched before the GUI thread runs them.
    std::atomic<int> accepted = 0;
    QThread *worker = QThread::create([&handler, &accepted] {
        const auto queue = [&](const char *slot, const QString &text) {
            // invokeMethod() returns false when no slot fits the name and argument type, so the
            // counter shows that all four slots were found. Q_ARG needs the exact type QString,
            // and the queued call keeps its own copy of the text.
            accepted +=
                QMetaObject::invokeMethod(&handler, slot, Qt::QueuedConnection, Q_ARG(QString, text)) ? 1 : 0;
        };
        accepted += QMetaObject::invokeMethod(&handler, "clearmenuCommands", Qt::QueuedConnection) ? 1 : 0;
        queue("parseXmlFile",
              QStringLiteral("<IconList><Icon text=\"Mahnen\" icon=\"mahnen.svg\"/>"
                             "<Shortcut name=\"mahnen\" text=\"Mahnen\" shortcut=\"Ctrl+M\"/></IconList>"));
        queue("handleIconFile",
              QStringLiteral(
                  "<IconList><Icon name=\"druck\" text=\"Drucken\" icon=\"drucken.svg\"/></IconList>"));
        queue("handleShortcutsFile",
              QStringLiteral("<ShortcutList><Shortcut text=\"Suchen\" shortcut=\"Ctrl+F\"/></ShortcutList>"));
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QCOMPARE(accepted.load(), 4);
    QVERIFY(handler.commandTables()->iconCount() > 100);

    // The clear removes the built-in icons and parseXmlFile adds just "Mahnen". The icon from
    // handleIconFile goes to the form's action definitions and does not raise this count.
    QTRY_COMPARE(handler.commandTables()->iconCount(), qsizetype(1));
    QTRY_VERIFY(form->formActions().definitions() != earlier);
    // One action comes from the icon document and one from the shortcut document.
    QTRY_COMPARE(form->formActions().definitions()->actions().size(), qsizetype(2));
    QCOMPARE(handler.commandTables()->iconForText(QStringLiteral("Mahnen")), QStringLiteral("mahnen.svg"));
    QCOMPARE(handler.commandTables()->shortcutForCommand(QStringLiteral("mahnen")), QStringLiteral("Ctrl+M"));

    // The icon document started new definitions; the shortcut document was added to them.
    const QList<Action *> definitions = form->formActions().definitions()->actions();
    QCOMPARE(definitions.at(0)->name(), QStringLiteral("druck"));
    // The shortcut has no name, so the action is named after its text in lower case: "Suchen"
    // becomes "suchen".
    QCOMPARE(definitions.at(1)->name(), QStringLiteral("suchen"));
    QCOMPARE(definitions.at(1)->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F)});
    // The earlier definitions must still be alive and unchanged after the exchange, since they are
    // read again here.
    QCOMPARE(earlier->actions().size(), earlierCount);
}

void TestConfigDocuments::styleSyntaxErrorAsksForProtocolErrorBox()
{
    TestController controller;
    ProgramDocuments documents(&controller);
    // The stray opening bracket at the end of the third line stops the parser there, hence the
    // "Line:3" expected below.
    const QString text =
        QStringLiteral("<StyleList>\n<Style name=\"Window\">\n"
                       "<StyleAttribute name=\"color\" value=\"red\" <\n</Style>\n</StyleList>\n");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Configuration document not parsed")));
    documents.handleXMLStyles(text);

    QCOMPARE(controller.boxes.size(), 1);
    const MessageBoxRequest box = controller.boxes.first();
    QCOMPARE(box.title, QStringLiteral("Protocol Error"));
    QCOMPARE(box.logo, QStringLiteral("Warning"));
    QCOMPARE(box.buttons, QStringLiteral("Ok"));
    QCOMPARE(box.defaultButton, QStringLiteral("Ok"));
    QCOMPARE(box.replyFlag, 0);
    QVERIFY2(box.text.contains(QStringLiteral("\nLine:3\nColumn")), qPrintable(box.text));
    // The whole document follows the message, introduced by the "Protocol : " line.
    QVERIFY(box.text.endsWith(QStringLiteral("\n\nProtocol : \n") + text));
    // The box text is split by lines: 0 is the parser's message, 1 the line number, 2 the column.
    const QString parserMessage = box.text.section(QLatin1Char('\n'), 0, 0);
    QVERIFY(!parserMessage.isEmpty());
    const QString column = box.text.section(QLatin1Char('\n'), 2, 2);
    QVERIFY(column.startsWith(QStringLiteral("Column")));
    // Skips the six letters of "Column". The exact column is left to the parser, and text that is
    // not a number would give 0 and fail.
    QVERIFY(column.mid(6).toInt() > 0);

    // What was read up to the error is kept.
    QCOMPARE(rootName(documents.styleDocument()), QStringLiteral("StyleList"));
    QCOMPARE(
        documents.styleDocument().documentElement().firstChildElement().attribute(QStringLiteral("name")),
        QStringLiteral("Window"));
}

void TestConfigDocuments::documentsWithoutErrorBox()
{
    TestController controller;
    ProgramDocuments documents(&controller);
    // This document and the next are cut off, yet neither asks for a box. The style document after
    // them is valid, so it has no error to report.
    documents.handleXMLToolBar(QStringLiteral("<ToolBar><ToolBarItem name=\"a\"/>"));
    documents.handleXMLStartMenu(QStringLiteral("<StartMenu><Group"));
    documents.handleXMLStyles(QStringLiteral("<StyleList/>"));
    QVERIFY(controller.boxes.isEmpty());
    QCOMPARE(rootName(documents.toolBarDocument()), QStringLiteral("ToolBar"));
    // The part read before the end is kept, including the ToolBarItem child.
    QVERIFY(documents.toolBarDocument().documentElement().hasChildNodes());
}

void TestConfigDocuments::actionDocumentsFillThreeSlots()
{
    // Action documents are stored without consulting the host, so null is enough here.
    ProgramDocuments documents(nullptr);
    for (const char *root : {"First", "Second", "Third", "Fourth"})
        documents.handleXMLActions(QStringLiteral("<%1/>").arg(QLatin1String(root)));
    QCOMPARE(rootName(documents.actionDocument(1)), QStringLiteral("First"));
    QCOMPARE(rootName(documents.actionDocument(2)), QStringLiteral("Second"));
    // The first three documents fill slots 1 to 3. With those taken, "Fourth" replaces "Third" in
    // the last slot, and slot 4 does not exist.
    QCOMPARE(rootName(documents.actionDocument(3)), QStringLiteral("Fourth"));
    QVERIFY(documents.actionDocument(4).isNull());
}

void TestConfigDocuments::formColoursPaintTheStrip()
{
    TestController controller;
    TestWindow kunde(QStringLiteral("kunde"));
    TestWindow artikel(QStringLiteral("artikel"));
    controller.windows = {&kunde, &artikel};
    ProgramDocuments documents(&controller);
    kunde.show();
    artikel.show();
    QVERIFY(!kunde.strip->isVisible());

    // Form elements count in any of the three spellings used here. "artikel" gets no strip because
    // its form has no colour, and the coloured element of the same name is not a form.
    documents.handleXMLColors(
        QStringLiteral("<?xml version=\"1.0\"?><forms><form name=\"kunde\" color=\"#c0392b\"/><FORM "
                       "name=\"lager\" color=\"blue\"/>"
                       "<Form name=\"artikel\"/><other name=\"artikel\" color=\"green\"/></forms>"));
    QVERIFY(kunde.strip->isVisible());
    QVERIFY(!artikel.strip->isVisible());
    // No window named "lager" is open yet, but its colour is remembered.
    QCOMPARE(documents.formColor(QStringLiteral("lager")), QStringLiteral("blue"));

    // Lays the window out again now that the strip takes up space, so the position used below
    // matches the grabbed image.
    kunde.adjustSize();
    const QImage image = kunde.grab().toImage();
    // A point in the middle of the strip's width, one pixel below its upper edge.
    const QPoint inStrip(kunde.strip->x() + kunde.strip->width() / 2, kunde.strip->y() + 1);
    QCOMPARE(kunde.strip->height(), FormColorStrip::stripHeight);
    QCOMPARE(image.pixelColor(inStrip), QColor(QStringLiteral("#c0392b")));
    // The same column at height 2 lies in the content area, which must not take the colour.
    QVERIFY(image.pixelColor(QPoint(inStrip.x(), 2)) != QColor(QStringLiteral("#c0392b")));

    // A window of a coloured form that opens later gets its strip when the loop arms it.
    TestWindow lager(QStringLiteral("lager"));
    lager.show();
    // This window is not in the controller's list and opened after the document arrived, so the
    // stored colour has to be applied by an explicit call.
    documents.applyFormColor(&lager);
    lager.adjustSize();
    QCOMPARE(lager.grab().toImage().pixelColor(lager.strip->x() + 5, lager.strip->y() + 1), QColor(Qt::blue));
}

void TestConfigDocuments::formColourDocumentNeedsForms()
{
    TestController controller;
    TestWindow kunde(QStringLiteral("kunde"));
    controller.windows = {&kunde};
    ProgramDocuments documents(&controller);
    documents.handleXMLColors(QStringLiteral("<COLORS><FORM name=\"kunde\" color=\"red\"/></COLORS>"));
    // The form entry is well formed, but the root is COLORS instead of forms, so the whole
    // document is ignored without a message box.
    QVERIFY(documents.formColor(QStringLiteral("kunde")).isEmpty());
    // isHidden() is used because the window is never shown: isVisible() would be false even for a
    // strip that had been switched on.
    QVERIFY(kunde.strip->isHidden());
    QVERIFY(controller.boxes.isEmpty());
}

void TestConfigDocuments::startMenuReachesWindows()
{
    TestController controller;
    ProgramDocuments documents(&controller);
    // With no window open at all, the document is stored for later.
    documents.handleXMLStartMenu(QStringLiteral("<Before/>"));
    QCOMPARE(rootName(documents.startMenuDocument()), QStringLiteral("Before"));

    // Only the placeholder is open: the document is dropped.
    TestWindow placeholder(QStringLiteral("dummy_korvel"), true);
    controller.windows = {&placeholder};
    controller.current = &placeholder;
    documents.handleXMLStartMenu(QStringLiteral("<Dropped/>"));
    QVERIFY(placeholder.startMenus.isEmpty());
    // The dropped document does not replace the one stored before.
    QCOMPARE(rootName(documents.startMenuDocument()), QStringLiteral("Before"));

    // A real window shows it at once and it stays stored for the next window.
    TestWindow main(QStringLiteral("w_main"));
    controller.windows.append(&main);
    controller.current = &main;
    documents.handleXMLStartMenu(QStringLiteral("<Menu/>"));
    QCOMPARE(main.startMenus.size(), 1);
    QCOMPARE(rootName(main.startMenus.first()), QStringLiteral("Menu"));
    // Taking the document hands it over and empties the store, as the next check shows.
    QCOMPARE(rootName(documents.takeStartMenuDocument()), QStringLiteral("Menu"));
    QVERIFY(documents.startMenuDocument().isNull());
}

void TestConfigDocuments::unreadableStyleFile()
{
    TestController controller;
    ProgramDocuments documents(&controller);
    // The failed read continues with an empty text, which does not parse either. That explains two
    // warnings but only one message box.
    QTest::ignoreMessage(QtWarningMsg, "Cannot open file: /no/such/style.4st");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Configuration document not parsed")));
    documents.setStylesheetFile(QStringLiteral("/no/such/style.4st"));
    QCOMPARE(controller.boxes.size(), 1);
    // Nothing follows the "Protocol" line, because no document text was read.
    QVERIFY(controller.boxes.first().text.endsWith(QStringLiteral("\n\nProtocol : \n")));
}

QTEST_MAIN(TestConfigDocuments)

#include "tst_configdocuments.moc"
