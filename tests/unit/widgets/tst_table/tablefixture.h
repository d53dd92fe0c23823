#pragma once

#include "widgets/context/context.h"
#include "widgets/context/dialogform.h"
#include "widgets/events/fglevent.h"
#include "widgets/table/tableformlink.h"

#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class MyFilter;
class TableModel;
class TableView;

// A form window as a screen-array table sees it: the dialog-form and form-link seams, the registered
// events of the current dialog, the event queue, and the slots the table and its cell editors are
// connected to. Everything the table sends is recorded.
class FakeTableForm : public QWidget, public DialogForm, public TableFormLink
{
    Q_OBJECT

public:
    explicit FakeTableForm(QWidget *parent = nullptr);

    // One queued event with the cursor options the program would have read when it arrived.
    struct Queued
    {
        Fgl::Event event;
        int scrLine = 0;
        int arrLine = 0;
    };

    bool waiting = true;
    int mode = 0;
    bool sortAllowed = false;
    QList<Fgl::Event> registered;
    QList<Fgl::Event> queue;  // queueEvents (the form's list form of addToQueue)
    QList<Queued> signalled;  // the table's addToQueue signal
    QList<Fgl::Event> raised; // the table's and the editors' fieldEvent
    QStringList errors;
    int nextFieldCount = 0;
    int prevFieldCount = 0;
    int bufferTouchedCount = 0;
    QPointer<QWidget> currentField;
    QPointer<Context> context;
    // The objects whose mouse releases passed the form's event filter (a form filters its cell editors
    // and their buttons like its own fields).
    QList<QObject *> filteredReleases;

    // Registers an event: kind, id, attribute (a field name for field events).
    void registerEvent(Fgl::EventType type, const QString &id, const QString &attribute = QString());
    // The ids of everything the table signalled, in order.
    QStringList signalledIds() const;

    QString formName() const override { return QStringLiteral("kunden"); }
    int currentMode() const override { return mode; }
    QList<Fgl::Event> currentContextEvents() const override { return registered; }
    Context *dialogContext() const override { return context; }
    void setDialogContext(Context *ctx) override { context = ctx; }
    QWidget *currentFieldWidget() const override { return currentField; }
    void setCurrentFocus(QWidget *widget) override;
    void clearFieldFocus() override { currentField = nullptr; }
    QList<Fgl::Event> takeQueuedEvents() override;
    void queueEvents(const QList<Fgl::Event> &events) override { queue.append(events); }
    bool bufferTouched() const override { return bufferTouchedCount > 0; }
    void setBufferNotTouched() override { bufferTouchedCount = 0; }
    int lastCursor() const override { return 0; }
    bool hasDialog() const override { return false; }
    bool hasEnabledRingMenu() const override { return false; }
    bool isSortAllowed() const override { return sortAllowed; }
    bool isWaitingForInput() const override { return waiting; }
    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void addToQueue(Fgl::Event event);
    void fieldEvent(Fgl::Event event);
    void nextfield() { ++nextFieldCount; }
    void prevfield() { ++prevFieldCount; }
    void error(const QString &text) { errors.append(text); }
    void setBufferTouched() { ++bufferTouchedCount; }
    void checkField() {}
    void setLastCursor(int, int) {}
};

// A screen-array table built from a Table element the way the form layout builds one: model, view,
// proxy, one delegate per column (object name the column's name), column names, header labels from the
// columns' "text", default widths and hidden columns, and the connections to the form.
struct TableFixture
{
    explicit TableFixture(const QString &tableXml, QWidget *formParent = nullptr);
    ~TableFixture();
    TableFixture(const TableFixture &) = delete;
    TableFixture &operator=(const TableFixture &) = delete;

    // Starts a dialog statement on the table: a context of the kind with these options, the table added
    // as its screen record. MAXARRSIZE and ARRCOUNT are set when not negative.
    void startDialog(Context::ContextType type, int maxArrSize = -1, int arrCount = -1,
                     bool noNewLines = false);
    // Rows of "r<row>c<col>" values (an array load).
    void loadRows(int rows);
    void show();

    QDomDocument document;
    FakeTableForm form;
    TableModel *model = nullptr;
    MyFilter *proxy = nullptr;
    TableView *view = nullptr;
};

// Three columns nr (INTEGER), name (CHAR(10)) and ort (CHAR(8)), page size 8.
QString threeColumnTable(int pageSize = 8);

// Registers AFTER FIELD "<c>1", BEFORE FIELD "<c>4" (c = 1, 2, 3 for the columns), AFTER ROW "12",
// BEFORE ROW "13", BEFORE INSERT "17" and AFTER DELETE "20"; kinds can be left out by their letters:
// 'a' AFTER FIELD, 'A' AFTER ROW, 'B' BEFORE ROW, 'b' BEFORE FIELD.
void registerRowEvents(FakeTableForm &form, const QString &kinds = QStringLiteral("aABb"));
