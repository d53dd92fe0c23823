#pragma once

#include "widgets/context/arraycolumndelegate.h"
#include "widgets/context/context.h"
#include "widgets/context/dialogform.h"
#include "widgets/context/screenarray.h"

#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

// A 4GL form window as the dialog contexts and the reply builder see it.
class FakeDialogForm : public QWidget, public DialogForm
{
public:
    QString name = QStringLiteral("kunde");
    int mode = Context::None;
    QList<Fgl::Event> registered;
    // A QPointer turns null when its object is deleted, so dialogContext() then returns null
    // instead of a dangling pointer.
    QPointer<Context> context;
    QPointer<QWidget> currentField;
    QList<Fgl::Event> queue;
    bool touched = false;
    int cursor = 0;
    bool dialog = false;
    bool ringMenu = false;
    bool sortAllowed = true;
    // clearFieldFocus() only counts; currentField keeps its widget.
    int clearFocusCalls = 0;

    QString formName() const override { return name; }
    int currentMode() const override { return mode; }
    QList<Fgl::Event> currentContextEvents() const override { return registered; }
    Context *dialogContext() const override { return context.data(); }
    void setDialogContext(Context *c) override { context = c; }
    QWidget *currentFieldWidget() const override { return currentField.data(); }
    // Keeps the form and its context agreed on the focused widget. Without a context only the form
    // remembers it.
    void setCurrentFocus(QWidget *widget) override
    {
        currentField = widget;
        if (context)
            context->setLastFocus(widget);
    }
    void clearFieldFocus() override { ++clearFocusCalls; }
    // Hands over the queued events once: a second call returns an empty list until queueEvents()
    // adds more.
    QList<Fgl::Event> takeQueuedEvents() override
    {
        const QList<Fgl::Event> taken = queue;
        queue.clear();
        return taken;
    }
    void queueEvents(const QList<Fgl::Event> &events) override { queue.append(events); }
    bool bufferTouched() const override { return touched; }
    void setBufferNotTouched() override { touched = false; }
    int lastCursor() const override { return cursor; }
    bool hasDialog() const override { return dialog; }
    bool hasEnabledRingMenu() const override { return ringMenu; }
    bool isSortAllowed() const override { return sortAllowed; }
};

// A screen-array table that records what the context pushes to it.
class FakeArray : public QTableView, public ScreenArray
{
public:
    explicit FakeArray(QWidget *parent = nullptr)
        : QTableView(parent)
    {
        // Starts disabled, so a test can tell whether the table was enabled later.
        setEnabled(false);
    }

    // -1 means that no count was pushed yet, which keeps a pushed 0 distinguishable.
    int arrCount = -1;
    int maxArrSize = -1;
    bool noNewLines = false;
    bool inputArray = false;
    bool inputEnabled = false;
    bool inactive = false;
    QSet<int> readOnlyColumns;
    QList<QPair<int, int>> currentFieldCalls;
    QModelIndex pending;

    int arrayCount() const override { return arrCount; }
    void setArrCount(int count) override { arrCount = count; }
    void setMaxArrSize(int count) override { maxArrSize = count; }
    void setNoNewLinesMode(bool on) override { noNewLines = on; }
    void setInputArrayMode(bool on) override { inputArray = on; }
    void setInputEnabled(bool enabled) override { inputEnabled = enabled; }
    bool isReadOnlyColumn(int column) const override { return readOnlyColumns.contains(column); }
    // Row and column count from 1, the model from 0: (3, 2) selects index(2, 1) of the view's
    // model, which is a proxy row when the view is sorted. The call is recorded unconverted, and
    // also when there is no model.
    void setCurrentField(int row, int column, bool sendEvents) override
    {
        Q_UNUSED(sendEvents)
        currentFieldCalls.append({row, column});
        if (model())
            setCurrentIndex(model()->index(row - 1, column - 1));
    }
    QModelIndex pendingRowIndex() const override { return pending; }
    void clearPendingRowIndex() override { pending = QModelIndex(); }
    void setContextInactive(bool on) override { inactive = on; }
};

// The cell-editor delegate of one column.
class FakeColumnDelegate : public QStyledItemDelegate, public ArrayColumnDelegate
{
public:
    FakeColumnDelegate(const QString &fieldName, QWidget *editor, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_editor(editor)
    {
        // The object name carries the field name, so the delegate can be matched to its column.
        setObjectName(fieldName);
    }

    QWidget *templateEditor() const override { return m_editor.data(); }

private:
    // Not owned; it reads as null once the editor is deleted.
    QPointer<QWidget> m_editor;
};

// The value role of the table model, as the server sent it.
inline constexpr int kRawValueRole = Qt::UserRole + 2;

// A screen array of `rows` rows over a proxy that sorts by a hidden key, so that view row r shows model
// row rows - 1 - r (the client sorted it); cells hold "r<row>c<column>" of the model row.
struct SortedArray
{
    // Declared before the proxy so that it is destroyed after it; the proxy reads from this model.
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    // Belongs to the parent widget passed to the constructor; this struct does not delete it.
    FakeArray *view = nullptr;

    SortedArray(int rows, int columns, QWidget *parent)
        : model(rows, columns + 1)
    {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                auto *item = new QStandardItem();
                // Only the raw role is filled, so code that reads the display text of a cell finds
                // nothing.
                item->setData(QStringLiteral("r%1c%2").arg(row).arg(column), kRawValueRole);
                model.setItem(row, column, item);
            }
            auto *key = new QStandardItem();
            // With 3 rows the keys are 3, 2, 1, so ascending order shows model row 2 first. They
            // are stored as numbers, which keeps 10 after 9, and under the display role because
            // the proxy sorts by that role by default.
            key->setData(rows - row, Qt::DisplayRole);
            model.setItem(row, columns, key);
        }
        proxy.setSourceModel(&model);
        proxy.sort(columns, Qt::AscendingOrder);
        view = new FakeArray(parent);
        view->setObjectName(QStringLiteral("sa_pos"));
        view->setModel(&proxy);
        // Hidden but still counted: the model reports columns + 1 columns.
        view->setColumnHidden(columns, true);
    }
};
