/*
 * Walks a form-layout document depth first and builds nested Qt layouts and widgets from its
 * elements. parseForm() starts the walk and parseElement() recurses. m_currentWidget and
 * m_currentLayout act as a shared cursor saying where the next item goes, and a SiblingState per
 * recursion level records what finishSibling() must unwind once a child's subtree is built. Placed
 * fields and table column delegates gather in m_fieldList in document order; buildTable() looks
 * back through that order for header labels, so sorting by field id waits until the walk is over.
 */
#include "forms/builder/xmlparser.h"

#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "forms/builder/arrayviews.h"
#include "forms/builder/formsplitter.h"
#include "forms/fglform.h"
#include "forms/formcontroller.h"
#include "widgets/columns/columnsettings.h"
#include "widgets/factory/widgetfactory.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/tabwidget.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QDomDocument>
#include <QDomElement>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr const char *traceClass = "Parser";
// Key under which the field id is stored on widgets and delegates; orderByFieldId() reads it back
// to sort them.
constexpr const char *fieldIdProperty = "fieldId";
constexpr int gridSpacing = 3;
constexpr int headerSectionInset = 4;
constexpr int tableRowPadding = 2;
constexpr int paneMinimumWidth = 100;
constexpr int unlimitedWidth = 16777215;

void trace(const char *method, const char *arguments = "")
{
    NYX::traceFunction(traceClass, method, arguments);
}

int intAttribute(const QDomElement &element, const char *name)
{
    // A missing or unreadable value reads as 0.
    return element.attribute(QString::fromLatin1(name)).toInt();
}

QString textAttribute(const QDomElement &element, const char *name)
{
    return element.attribute(QString::fromLatin1(name));
}

bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const char *candidate) { return name == QLatin1String(candidate); });
}

bool isImageLabel(const QWidget *widget)
{
    const auto *label = qobject_cast<const Label *>(widget);
    return label && label->isImage();
}

// Gives an empty string for anything but a TextEdit, which sends such widgets to the last branch
// of the grid placement in addWidgets().
QString textEditStretch(const QWidget *widget)
{
    const auto *edit = qobject_cast<const TextEdit *>(widget);
    return edit ? edit->stretch : QString();
}

// An image label that follows the pane width of a splitter, and the widest column of a table that
// stretches with it.
void followPane(QWidget *widget)
{
    if (auto *label = qobject_cast<Label *>(widget);
        label && label->isImage() && label->autoScale && label->pixelWidth > 0) {
        label->setProperty("followPaneWidth", true);
        // Opening both limits undoes a fixed width, and the Expanding policy then lets the
        // splitter drive the picture's width. The vertical policy stays as it was.
        label->setMinimumWidth(paneMinimumWidth);
        label->setMaximumWidth(unlimitedWidth);
        label->setSizePolicy(QSizePolicy::Expanding, label->sizePolicy().verticalPolicy());
    }
    if (auto *table = qobject_cast<TableView *>(widget))
        table->stretchWidestColumn();
}

enum class ArrayViewKind { Table, Olap, OlapMeta, Gantt, KpiChart };

// The two exact names are tested first, since they carry the "s_" prefix too. The endings count
// only with that prefix: "s_plan_gantt" is a Gantt view, while "plan_gantt" stays a plain table.
// chartKind is written only when the result is KpiChart.
ArrayViewKind arrayViewKind(const QString &tabName, QString *chartKind)
{
    if (tabName == QLatin1String("s_olap_result"))
        return ArrayViewKind::Olap;
    if (tabName == QLatin1String("s_olap_meta"))
        return ArrayViewKind::OlapMeta;
    if (!tabName.startsWith(QLatin1String("s_")))
        return ArrayViewKind::Table;
    if (tabName.endsWith(QLatin1String("_gantt")))
        return ArrayViewKind::Gantt;
    if (tabName.endsWith(QLatin1String("_graph"))) {
        *chartKind = QStringLiteral("graph");
        return ArrayViewKind::KpiChart;
    }
    if (tabName.endsWith(QLatin1String("_line"))) {
        *chartKind = QStringLiteral("line");
        return ArrayViewKind::KpiChart;
    }
    return ArrayViewKind::Table;
}

} // namespace

XmlParser::XmlParser(QWidget *p_fglform)
    : QWidget(p_fglform)
    , m_form(p_fglform)
    , m_fglForm(qobject_cast<FglForm *>(p_fglform))
{
    trace("XmlParser", "QWidget *p_fglform");
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);

    m_topLayout = new QHBoxLayout;
    m_topLayout->setSpacing(0);
    setLayout(m_topLayout);

    m_contentWidget = new QWidget(this);
    m_contentWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_contentWidget->setAutoFillBackground(true);
    // The cursor starts on the empty content widget with no current layout, so the first container
    // met becomes that widget's own layout.
    m_currentWidget = m_contentWidget;
}

XmlParser::~XmlParser() = default;

QWidget *XmlParser::getFormWidget()
{
    trace("getFormWidget");
    return this;
}

QList<QObject *> XmlParser::getFieldList() const
{
    trace("getFieldList");
    return m_fieldList;
}

// Holds placed fields in document order, without Label widgets and without table delegates. Unlike
// m_fieldList it is not sorted by field id.
QList<QWidget *> XmlParser::getFieldListConst() const
{
    trace("getFieldListConst");
    return m_fieldListConst;
}

QList<FormField *> XmlParser::getFormFields() const
{
    return m_formFields;
}

void XmlParser::parseForm(const QDomDocument &doc)
{
    trace("parseForm", "const QDomDocument& doc");
    parseElement(doc.documentElement());

    // After the walk the cursor stands on the outermost widget: the content widget, or a folder
    // that was opened while no layout was current.
    m_topLayout->addWidget(m_currentWidget, 0);
    m_topLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A folder that became the whole content leaves the empty start widget behind.
    if (m_currentWidget != m_contentWidget && !m_contentWidget->layout()) {
        delete m_contentWidget;
        m_contentWidget = nullptr;
    }

    // Must come after the walk, because buildTable() finds its header labels by their position at
    // the end of the unsorted list.
    m_fieldList = orderByFieldId(m_fieldList);
}

// Drops null entries and negative ids, then sorts by id; equal ids keep their document order. Ids
// 3, -1, 1, 3 come out as 1, 3, 3. An object without the property reads as 0 and so lands at the
// front.
QList<QObject *> XmlParser::orderByFieldId(const QList<QObject *> &entries)
{
    struct Entry
    {
        int id;
        QObject *object;
    };
    QList<Entry> keyed;
    keyed.reserve(entries.size());
    for (QObject *object : entries) {
        const int id = object ? object->property(fieldIdProperty).toInt() : -1;
        if (id >= 0)
            keyed.append({id, object});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });

    QList<QObject *> ordered;
    ordered.reserve(keyed.size());
    for (const Entry &entry : std::as_const(keyed))
        ordered.append(entry.object);
    return ordered;
}

// Reads only the document and creates no widgets, so it can be asked before a build. A Table
// counts only if it has at least one child element, at any depth below the root; FormField and
// Matrix subtrees are not searched.
bool XmlParser::declaresTable(const QDomDocument &doc)
{
    // The lambda calls itself, so it needs a std::function it can capture by reference.
    const std::function<bool(const QDomElement &)> holdsTable = [&holdsTable](const QDomElement &parent) {
        for (QDomElement child = parent.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            const QString name = child.tagName();
            if (name == QLatin1String("Table") && !child.firstChildElement().isNull())
                return true;
            if (name != QLatin1String("FormField") && name != QLatin1String("Matrix") && holdsTable(child))
                return true;
        }
        return false;
    };
    return holdsTable(doc.documentElement());
}

void XmlParser::parseElement(const QDomNode &xmlNode)
{
    trace("parseElement", "const QDomNode& xmlNode");
    const QDomElement self = xmlNode.toElement();
    if (self.tagName() == QLatin1String("Form")) {
        setProperty("formWidth", intAttribute(self, "width"));
        setProperty("formHeight", intAttribute(self, "height"));
    }

    // One state serves all siblings of this level, so finishSibling() has to reset what one child
    // set before the next child is handled.
    SiblingState state;
    const QDomNodeList children = xmlNode.childNodes();
    for (int i = 0; i < children.count(); ++i) {
        const QDomElement element = children.at(i).toElement();
        if (element.isNull())
            continue;
        const QString name = element.tagName();

        // Moves the cursor into a new container first, so that the recursion below places the
        // children inside it.
        containerStep(element, state);

        // FormField and Matrix end the descent: their child element describes the widget and is
        // read by the create methods, and as they open no container there is nothing to unwind.
        if (name == QLatin1String("FormField")) {
            createFieldWidget(element);
        } else if (name == QLatin1String("Matrix")) {
            createMatrixWidget(element);
        } else if (handleOtherElement(element)) {
            parseElement(element);
            finishSibling(state);
        }
    }
}

void XmlParser::containerStep(const QDomElement &element, SiblingState &state)
{
    const QString name = element.tagName();
    QLayout *layout = nullptr;
    if (name == QLatin1String("Grid") || name == QLatin1String("Screen")) {
        auto *grid = new QGridLayout;
        grid->setSpacing(0);
        grid->setHorizontalSpacing(gridSpacing);
        grid->setVerticalSpacing(gridSpacing);
        layout = grid;
    } else if (name == QLatin1String("VBox")) {
        layout = new QVBoxLayout;
    } else if (name == QLatin1String("HBox")) {
        auto *box = new QHBoxLayout;
        // Only remembered here: makeSplitter() moves the box's finished items into panes, so it
        // has to wait until the children are built.
        if (textAttribute(element, "style") == QLatin1String("splitter"))
            state.pendingSplitter = box;
        layout = box;
    }

    if (layout) {
        layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Must run before the cursor moves, because addLayout() hangs the new layout under the
        // layout that is still current.
        addLayout(layout, state);
        m_currentLayout = layout;
        const bool hidden = intAttribute(element, "hidden") != 0;
        // From here on addWidgets() hides what it places; hiddenSeen tells finishSibling() of this
        // level to clear the flag again.
        state.hiddenSeen = hidden;
        if (hidden)
            m_hiddenFlag = true;
        return;
    }

    if (name == QLatin1String("Folder")) {
        auto *folder = new TabWidget(nullptr);
        folder->setAccessibleName(QStringLiteral("Folder"));
        if (m_currentLayout) {
            // A folder inside the content shows where it stands; the walk returns to the layout after it.
            state.widgetBeforeFolder = m_currentWidget;
            state.layoutBeforeFolder = m_currentLayout;
            placeInLayout(folder, m_currentLayout);
            m_currentLayout = nullptr;
        }
        m_currentWidget = folder;
        state.folderOpened = true;
        return;
    }

    if (name == QLatin1String("Page")) {
        const QString text = textAttribute(element, "text");
        // The cursor is on the folder for its first page and on the previous page for later ones.
        // QTabWidget keeps its pages in an inner stacked widget, so from a page the folder is two
        // parents up. With no folder found, the cursor stays put and the page's content goes where
        // it stood.
        auto *folder = qobject_cast<QTabWidget *>(m_currentWidget);
        if (!folder && m_currentWidget->parentWidget())
            folder = qobject_cast<QTabWidget *>(m_currentWidget->parentWidget()->parentWidget());
        if (!folder)
            return;
        auto *page = new QWidget;
        page->setAccessibleName(text);
        folder->addTab(page, text);
        // Without this reset the page's first layout would be nested in the layout of the previous
        // page instead of becoming the page's own.
        m_currentLayout = nullptr;
        m_currentWidget = page;
    }
}

// With no current layout the new one becomes the current widget's own, and nested stays unset
// because there is no parent layout to climb back to. Otherwise it goes inside the current layout
// and nested makes finishSibling() step back out.
void XmlParser::addLayout(QLayout *layout, SiblingState &state)
{
    if (!m_currentLayout) {
        m_currentWidget->setLayout(layout);
        return;
    }
    trace("addLayout", "QLayout *layout");
    if (auto *box = qobject_cast<QBoxLayout *>(m_currentLayout)) {
        box->addLayout(layout, 0);
    } else if (auto *grid = qobject_cast<QGridLayout *>(m_currentLayout)) {
        // A layout nested in a grid takes a row of its own below the grid's items.
        grid->addLayout(layout, grid->count() == 0 ? 0 : grid->rowCount(), 0, 1, -1);
    }
    state.nested = true;
}

void XmlParser::placeInLayout(QWidget *widget, QLayout *layout)
{
    // An empty QGridLayout already reports one row, hence the explicit row 0. A grid using rows 0
    // to 2 puts the widget in row 3, and the column span of -1 reaches the right edge.
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addWidget(widget, grid->count() == 0 ? 0 : grid->rowCount(), 0, 1, -1);
    else if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addWidget(widget, 0);
}

// Makes two objects from one element: a FormField descriptor and the widget shown for it, which
// the descriptor is given. The field id sits on the element itself, while position and width come
// from its first child element.
void XmlParser::createFieldWidget(const QDomElement &element)
{
    FormField *descriptor = WidgetHelper::createFormField(element, m_form);
    m_formFields.append(descriptor);
    QWidget *widget = WidgetHelper::createFormWidget(element, m_form);
    descriptor->addField(widget);

    const QDomElement kind = element.firstChildElement();
    widget->setProperty(fieldIdProperty, intAttribute(element, "fieldId"));
    // buildTable() later compares these containers to tell whether labels belong together as
    // column headers.
    if (qobject_cast<Label *>(widget))
        m_labelContainers.insert(widget, labelContainerOf(element));
    // posY is the row and posX the column, so they are passed in that order.
    placeField(widget, intAttribute(kind, "posY"), intAttribute(kind, "posX"),
               intAttribute(kind, "gridWidth"), 1);
}

// One widget stands for all rows of the matrix: its height is multiplied by pageSize and it spans
// that many grid rows. A widget 24 pixels high with a pageSize of 4 becomes 96 pixels high over 4
// rows.
void XmlParser::createMatrixWidget(const QDomElement &element)
{
    const int pageSize = intAttribute(element, "pageSize");
    m_formFields.append(WidgetHelper::createFormField(element, m_form));
    QWidget *widget = WidgetHelper::createFormWidget(element, m_form);

    if (auto *edit = qobject_cast<TextEdit *>(widget)) {
        // A text edit with stretch "none" is held at the computed height; with other values that
        // height is only a minimum and the edit may grow.
        if (edit->stretch == QLatin1String("none"))
            edit->setFixedHeight(pageSize * edit->height());
        else
            edit->setMinimumSize(edit->width(), pageSize * edit->height());
    } else {
        widget->setFixedHeight(pageSize * widget->height());
    }

    const QDomElement kind = element.firstChildElement();
    widget->setProperty(fieldIdProperty, intAttribute(element, "fieldId"));
    placeField(widget, intAttribute(kind, "posY"), intAttribute(kind, "posX"),
               intAttribute(kind, "gridWidth"), pageSize);
}

void XmlParser::placeField(QWidget *widget, int row, int column, int gridWidth, int span)
{
    // A field met outside any layout is not shown (it would sit over the form's top left corner).
    if (!addWidgets(widget, true, row, column, gridWidth, span))
        widget->hide();
}

// Returns false only for a label whose text is a lone colon, which is dropped together with its
// subtree. Unknown tags return true, so parseElement() still walks their children.
bool XmlParser::handleOtherElement(const QDomElement &element)
{
    const QString name = element.tagName();
    if (name == QLatin1String("HLine")) {
        auto *line = new QLabel;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        QPalette palette = line->palette();
        palette.setColor(QPalette::All, QPalette::WindowText, Qt::lightGray);
        line->setPalette(palette);
        // addWidgets() recognises a line by this accessible name, so it must be set before
        // placement.
        line->setAccessibleName(QStringLiteral("HLine"));
        if (intAttribute(element, "hidden") != 0)
            line->hide();
        // The line has no parent yet, so if no layout takes it, it has to be deleted here.
        if (!addWidgets(line, false, intAttribute(element, "posY"), intAttribute(element, "posX"),
                        intAttribute(element, "gridWidth"), 1))
            delete line;
    } else if (isOneOf(name, {"Label", "RipLABEL", "BlankLine"})) {
        const QString text = textAttribute(element, "text");
        if (text == QLatin1String(":"))
            return false;
        const int posX = intAttribute(element, "posX");
        const int posY = intAttribute(element, "posY");
        auto *label = new QLabel(text);
        // For static text this property holds the row, not a field id. The label is placed with
        // add set to false, so it stays out of m_fieldList and its sorting.
        label->setProperty(fieldIdProperty, posY);
        label->setProperty("posX", posX);
        if (name == QLatin1String("BlankLine"))
            label->setObjectName(QStringLiteral("BlankLine"));
        if (!addWidgets(label, false, posY, posX, intAttribute(element, "gridWidth"), 1))
            delete label;
    } else if (name == QLatin1String("Table")) {
        // Restoring the earlier value, rather than clearing the flag, keeps a surrounding hidden
        // container in force after the table.
        const bool hiddenBefore = m_hiddenFlag;
        if (intAttribute(element, "hidden") != 0)
            m_hiddenFlag = true;
        buildTable(element);
        m_hiddenFlag = hiddenBefore;
    } else if (name == QLatin1String("RecordView")) {
        handleRecordView(element);
    }
    return true;
}

// Undoes one child's effect on the cursor, in a fixed order: the splitter is made from the
// finished box, then grid gaps are padded while the child's layout is still current, and only then
// does the cursor move up.
void XmlParser::finishSibling(SiblingState &state)
{
    if (state.pendingSplitter) {
        makeSplitter(state.pendingSplitter);
        state.pendingSplitter = nullptr;
    }
    if (state.hiddenSeen)
        m_hiddenFlag = false;
    if (state.nested) {
        padEmptyGridColumns();
        if (m_currentLayout) {
            // Each level climbs one step. With a Grid inside a VBox inside the root layout, the
            // inner level returns from Grid to VBox and the outer one from VBox to root. A layout
            // set directly on a widget has that widget as parent, so the cast fails.
            if (auto *parentLayout = qobject_cast<QLayout *>(m_currentLayout->parent())) {
                m_currentLayout = parentLayout;
                state.nested = false;
            }
        }
    }
    if (state.folderOpened) {
        if (state.layoutBeforeFolder) {
            m_currentWidget = state.widgetBeforeFolder;
            m_currentLayout = state.layoutBeforeFolder;
            state.widgetBeforeFolder = nullptr;
            state.layoutBeforeFolder = nullptr;
            state.folderOpened = false;
        } else if (QWidget *parent = m_currentWidget->parentWidget()) {
            // For a folder opened outside any layout, this steps from its last page back to the
            // folder, which parseForm() then adds as the whole content.
            if (auto *folder = qobject_cast<QTabWidget *>(parent->parentWidget())) {
                m_currentWidget = folder;
                state.folderOpened = false;
            }
        }
    }
}

// Columns that no item covers would collapse to nothing, so each gets the width of one average
// character. With items over columns 0 to 2 and in column 5, columns 3 and 4 are padded. A span to
// the right edge is reported with its real column count.
void XmlParser::padEmptyGridColumns()
{
    auto *grid = qobject_cast<QGridLayout *>(m_currentLayout);
    if (!grid)
        return;
    const QWidget *fontSource = m_currentWidget ? m_currentWidget : this;
    const int minimumWidth = qMax(1, fontSource->fontMetrics().averageCharWidth());
    QList<bool> covered(grid->columnCount(), false);
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        for (int c = column; c < column + columnSpan && c < covered.size(); ++c)
            covered[c] = true;
    }
    for (int c = 0; c < covered.size(); ++c) {
        if (!covered.at(c))
            grid->setColumnMinimumWidth(c, minimumWidth);
    }
}

// Finds the nearest ancestor with one of these tags and passes over others, such as Page or
// Screen. The result is null if there is none.
QDomNode XmlParser::labelContainerOf(const QDomNode &formField) const
{
    QDomNode node = formField.parentNode();
    while (!node.isNull() && !isOneOf(node.nodeName(), {"Grid", "Group", "HBox", "VBox", "Form"}))
        node = node.parentNode();
    return node;
}

// Places a widget at the cursor. It returns false only when no layout is current, before touching
// the widget or the lists, so the caller must hide or delete the widget itself. With add set, the
// widget also enters m_fieldList and, unless it is a Label, m_fieldListConst.
bool XmlParser::addWidgets(QWidget *widget, bool add, int x, int y, int gridWidth, int span)
{
    trace("addWidgets", "QWidget *widget, bool add, int x, int y, int gridWidth, int span");
    if (!m_currentLayout)
        return false;
    if (m_hiddenFlag)
        widget->hide();
    if (add) {
        if (!qobject_cast<Label *>(widget))
            m_fieldListConst.append(widget);
        m_fieldList.append(widget);
    }

    const bool stretchingView = ArrayViews::isStretchingView(widget);
    if (auto *grid = qobject_cast<QGridLayout *>(m_currentLayout)) {
        // Despite their names, x is the row and y the column; box layouts ignore both and append.
        const int row = x;
        const int column = y;
        // A width of 0 (or none) reaches the right edge.
        const int columnSpan = gridWidth > 0 ? gridWidth : -1;
        const int rowSpan = span > 0 ? span : 1;
        grid->setColumnMinimumWidth(column, 0);
        grid->setRowMinimumHeight(row, 0);
        const QString stretch = textEditStretch(widget);
        // The first match decides. Branches without alignment let the widget fill its cells, those
        // with AlignTop fill only the width, and the last keeps the widget at its preferred size
        // in the top left corner. A span of -1 runs to the grid's edge: down for "y", right for
        // "x".
        if (stretchingView) {
            grid->addWidget(widget, row, column, rowSpan, columnSpan);
            // Row and column stretch make the grid hand its spare space to the view.
            grid->setRowStretch(row, 1);
            grid->setColumnStretch(column, 1);
        } else if (isImageLabel(widget)) {
            grid->addWidget(widget, row, column, rowSpan, -1, Qt::AlignTop);
        } else if (widget->accessibleName() == QLatin1String("HLine")) {
            grid->addWidget(widget, row, column, rowSpan, columnSpan, Qt::AlignTop);
        } else if (stretch == QLatin1String("both")) {
            grid->addWidget(widget, row, column, 1, 1);
        } else if (stretch == QLatin1String("y")) {
            grid->addWidget(widget, row, column, -1, columnSpan);
        } else if (stretch == QLatin1String("x")) {
            grid->addWidget(widget, row, column, rowSpan, -1);
        } else {
            grid->addWidget(widget, row, column, rowSpan, columnSpan, Qt::AlignLeft | Qt::AlignTop);
        }
    } else if (auto *vbox = qobject_cast<QVBoxLayout *>(m_currentLayout)) {
        vbox->addWidget(widget, stretchingView ? 1 : 0);
    } else if (auto *hbox = qobject_cast<QHBoxLayout *>(m_currentLayout)) {
        hbox->addWidget(widget, 0);
    }
    return true;
}

// Empties the box into a FormSplitter and puts the splitter back as its only item. The box itself
// survives, so the cursor and the parent chain that finishSibling() climbs stay valid. Widgets
// become panes directly, nested layouts get a pane widget each, and spacers are dropped.
void XmlParser::makeSplitter(QHBoxLayout *box)
{
    trace("makeSplitter", "QHBoxLayout *box");
    auto *splitter = new FormSplitter;
    while (box->count() > 0) {
        // takeAt() also releases a nested layout from the box, which setLayout() on the pane
        // needs.
        QLayoutItem *item = box->takeAt(0);
        if (QWidget *widget = item->widget()) {
            followPane(widget);
            splitter->addWidget(widget);
        } else if (QLayout *layout = item->layout()) {
            layout->setContentsMargins(0, 0, 0, 0);
            auto *pane = new QWidget;
            pane->setLayout(layout);
            followPaneWidth(layout);
            splitter->addWidget(pane);
            // The layout now belongs to the pane; its item must not delete it.
            continue;
        }
        // Deleting a widget's item leaves the widget alone; the splitter owns it now.
        delete item;
    }
    box->addWidget(splitter, 0);
}

void XmlParser::followPaneWidth(QLayout *pane)
{
    trace("followPaneWidth", "QLayout *pane");
    // containerStep() aligned the layout to the left, which would hold it at its preferred width.
    // Clearing the horizontal part lets it fill the pane, while the vertical alignment stays.
    pane->setAlignment(pane->alignment() & ~Qt::AlignHorizontal_Mask);
    for (int i = 0; i < pane->count(); ++i) {
        QLayoutItem *item = pane->itemAt(i);
        if (QLayout *sub = item->layout())
            followPaneWidth(sub);
        else if (QWidget *widget = item->widget())
            followPane(widget);
    }
}

// Builds the view with its model and filter, sets up label, width and delegate per column, places
// the view that the table name calls for, and last applies stored column visibility.
void XmlParser::buildTable(const QDomElement &table)
{
    const int pageSize = intAttribute(table, "pageSize");
    const QString tabName = textAttribute(table, "tabName");
    QString chartKind;
    const ArrayViewKind kind = arrayViewKind(tabName, &chartKind);

    const QDomNodeList columns = table.childNodes();
    // Counts every child node, so k matches the model's column index even where the loop below
    // skips a node that is not an element.
    const int columnCount = columns.count();

    auto *view = new TableView(m_form);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *model = new TableModel(pageSize, columnCount, view);
    view->setTableName(tabName);
    view->setAccessibleName(tabName);
    view->setObjectName(tabName);
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto *filter = new MyFilter(m_form);
    filter->setSourceModel(model);
    view->setModel(filter);
    model->setTableView(view);
    // The selection model is created by setModel(), so this connection has to follow it.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, &TableView::fieldChanged);
    view->verticalHeader()->setDefaultSectionSize(
        qMax(fontMetrics().height() + tableRowPadding, NYX::tableRowHeight()));

    // Field labels just before the table that may serve as its column headers: those of the last field
    // list entries that share the container of the last of them.
    QList<Label *> candidates;
    // With 10 entries and 4 columns this looks at entries 6 to 9; with fewer entries than columns
    // it starts at 0. It has to run before the column loop, which appends delegates to the same
    // list.
    for (qsizetype i = qMax<qsizetype>(0, m_fieldList.size() - columnCount); i < m_fieldList.size(); ++i) {
        if (auto *label = qobject_cast<Label *>(m_fieldList.at(i)))
            candidates.append(label);
    }
    if (!candidates.isEmpty()) {
        const QDomNode container = m_labelContainers.value(candidates.last());
        candidates.erase(
            std::remove_if(candidates.begin(), candidates.end(),
                           [&](Label *label) { return m_labelContainers.value(label) != container; }),
            candidates.end());
    }
    qsizetype nextCandidate = 0;

    QList<Label *> columnLabels(columnCount, nullptr);
    FormController *controller = m_fglForm ? m_fglForm->screenHandler() : nullptr;
    QObject *eventFilterSource = controller ? controller->controllerObject() : nullptr;
    for (int k = 0; k < columnCount; ++k) {
        const QDomElement column = columns.at(k).toElement();
        if (column.isNull())
            continue;
        const QString text = textAttribute(column, "text");
        const QString colName = textAttribute(column, "colName");
        const QString name = textAttribute(column, "name");
        const bool hidden = intAttribute(column, "hidden") != 0;
        const bool noshow = intAttribute(column, "noshow") != 0;
        const int fieldId = intAttribute(column, "fieldId");
        const int widthInCharacters = intAttribute(column.firstChildElement(), "width");

        view->setColumnName(k, colName);

        // This widget exists only to learn the column's pixel width and is deleted at once.
        QWidget *measuring = WidgetHelper::createFormWidget(column, nullptr);
        m_formFields.append(WidgetHelper::createFormField(column, view));
        const int pixelWidth = measuring->width();
        delete measuring;

        Label *columnLabel = nullptr;
        // The column's own text takes precedence, and its label stays hidden, serving as a carrier
        // of the header. Only a column without text tries the labels found before the table.
        if (!text.isEmpty()) {
            columnLabel = new Label(view);
            columnLabel->setText(text);
            columnLabel->hide();
            view->setColumnLabel(k, columnLabel);
        } else {
            if (!hidden) {
                // A visible column skips hidden labels, while a hidden column may take one, which
                // keeps labels and columns in step.
                while (nextCandidate < candidates.size() && candidates.at(nextCandidate)->hidden)
                    ++nextCandidate;
            }
            if (nextCandidate < candidates.size()) {
                Label *candidate = candidates.at(nextCandidate);
                // Widths may differ by one character: a column of 10 accepts a label of 9 to 11. A
                // label that does not fit is not used up and is tried again on the next column.
                if (qAbs(candidate->width - widthInCharacters) <= 1) {
                    columnLabel = candidate;
                    view->setColumnLabel(k, columnLabel);
                    columnLabel->hide();
                    ++nextCandidate;
                }
            }
        }
        columnLabels[k] = columnLabel;

        view->horizontalHeader()->resizeSection(k, pixelWidth - headerSectionInset);

        auto *delegate = new LineEditDelegate(column, view);
        delegate->setObjectName(name);
        delegate->setProperty(fieldIdProperty, fieldId);
        delegate->setForm(m_form);
        delegate->setColumn(k);
        if (eventFilterSource)
            delegate->installEventFilter(eventFilterSource);
        view->setItemDelegateForColumn(k, delegate);

        const bool labelNamed = columnLabel && !columnLabel->objectName().isEmpty();
        if (k > 0 && noshow && labelNamed)
            view->hideColumn(k);
        if (hidden)
            view->hideColumn(k);
        view->setColumnDefaults(k, pixelWidth - headerSectionInset, hidden || (k > 0 && noshow));

        // The delegate stands for its column among the fields and carries the field id, so
        // parseForm() sorts it with them.
        m_fieldList.append(delegate);
    }

    // What is not placed (no layout is current) is not shown either.
    const auto place = [this](QWidget *widget) {
        // In a grid the view goes to row 0, column 0, and the width of 0 takes it to the right
        // edge. It stays out of the field lists, where its delegates already stand for the
        // columns.
        if (!addWidgets(widget, false, 0, 0, 0, 1))
            widget->hide();
    };
    switch (kind) {
    case ArrayViewKind::Olap:
        place(ArrayViews::createOlapView(view, m_form));
        break;
    case ArrayViewKind::OlapMeta:
        view->hide();
        place(view);
        break;
    case ArrayViewKind::Gantt:
        // The table stays in the layout but hidden, and the Gantt view made from it shows in the
        // same place.
        view->hide();
        place(view);
        place(ArrayViews::createGanttView(view, m_form));
        break;
    case ArrayViewKind::KpiChart:
        place(ArrayViews::createKpiChartView(view, chartKind, m_form));
        break;
    case ArrayViewKind::Table:
        place(view);
        break;
    }

    const FormWindowInfo *formInfo = formWindowInfo(m_form.data());
    for (int k = 0; k < columnCount; ++k) {
        const Label *label = columnLabels.at(k);
        if (!label || label->objectName().isEmpty())
            continue;
        // The label's object name is part of the key, so columns without a named label are passed
        // over. The default of -1 means nothing is stored and leaves the layout's choice; a
        // positive value hides the column, and 0 shows it even if the layout hid it.
        const int stored = readTableHideColumn(formInfo, view->accessibleName(), label->objectName(), -1);
        if (stored > 0)
            view->hideColumn(k);
        else if (stored == 0)
            view->showColumn(k);
    }
}

void XmlParser::handleRecordView(const QDomElement &recordView)
{
    trace("handleRecordView", "const QDomElement& recordView");
    if (!m_fglForm)
        return;
    const QString tabName = textAttribute(recordView, "tabName");
    for (QDomElement link = recordView.firstChildElement(QStringLiteral("Link")); !link.isNull();
         link = link.nextSiblingElement(QStringLiteral("Link"))) {
        // Links are appended in document order, so several RecordView elements with the same
        // tabName add to one list. A record without links creates no entry.
        m_fglForm->recordViews[tabName].append(
            {textAttribute(link, "colName"), intAttribute(link, "fieldIdRef")});
    }
}
