#pragma once

#include <QDomNode>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class FormField;
class QDomDocument;
class QDomElement;
class QHBoxLayout;
class QLayout;
class FglForm;

// The form layout builder: turns the form-layout document of one window into the widget tree of its
// FglForm (layouts, field widgets, static labels, rules, folders, screen-array tables and the chart,
// OLAP and Gantt views that stand in for some tables) and lists what the form takes over: the field
// list ordered by field id, the field widgets that are not labels, and the field descriptors. It also
// fills the form's screen records (FglForm::recordViews).
//
// Use: construct with the form as parent, parseForm once, then the getters; the builder itself is the
// form's content widget and lives on until the form retires its layout. Nothing here fails: unknown
// elements and attributes are ignored, missing ones read as 0 or empty. GUI thread only.
class XmlParser : public QWidget
{
    Q_OBJECT

public:
    // The form may be any widget; a FglForm also receives the screen records and is the event filter
    // source of the column editors (its screen controller).
    explicit XmlParser(QWidget *p_fglform);
    ~XmlParser() override;

    void parseForm(const QDomDocument &doc);

    // The builder itself.
    QWidget *getFormWidget();
    // Every listed field widget (labels included) and one cell delegate per table column, ordered by
    // field id; entries with a negative id are left out.
    QList<QObject *> getFieldList() const;
    // The listed field widgets that are not labels, in document order.
    QList<QWidget *> getFieldListConst() const;
    // The descriptors of fields, matrices and table columns, in document order.
    QList<FormField *> getFormFields() const;

    // True when the document holds a Table element with columns where the walk reaches it (a quick
    // look ahead of parseForm).
    static bool declaresTable(const QDomDocument &doc);

    // Orders entries by their "fieldId" property (a missing one reads as 0) and drops those with a
    // negative id; entries with the same id keep their relative order.
    static QList<QObject *> orderByFieldId(const QList<QObject *> &entries);

private:
    // The flags of one list of siblings (see parseElement): they are not reset between siblings.
    struct SiblingState
    {
        bool nested = false;
        bool hiddenSeen = false;
        bool folderOpened = false;
        QHBoxLayout *pendingSplitter = nullptr;
        // Where the walk returns after a folder that was placed inside a layout.
        QWidget *widgetBeforeFolder = nullptr;
        QLayout *layoutBeforeFolder = nullptr;
    };

    void parseElement(const QDomNode &xmlNode);
    void containerStep(const QDomElement &element, SiblingState &state);
    void addLayout(QLayout *layout, SiblingState &state);
    void placeInLayout(QWidget *widget, QLayout *layout);
    void createFieldWidget(const QDomElement &element);
    void createMatrixWidget(const QDomElement &element);
    void placeField(QWidget *widget, int row, int column, int gridWidth, int span);
    // Handles an element that is neither FormField nor Matrix; false when its children are skipped.
    bool handleOtherElement(const QDomElement &element);
    void finishSibling(SiblingState &state);
    // Places a widget in the current layout (x the grid row, y the grid column); false without one.
    bool addWidgets(QWidget *widget, bool add, int x, int y, int gridWidth, int span);
    void makeSplitter(QHBoxLayout *box);
    void followPaneWidth(QLayout *pane);
    void buildTable(const QDomElement &table);
    void handleRecordView(const QDomElement &recordView);
    void padEmptyGridColumns();
    QDomNode labelContainerOf(const QDomNode &formField) const;

    QPointer<QWidget> m_form;
    QPointer<FglForm> m_fglForm;
    QList<QWidget *> m_fieldListConst;
    QList<QObject *> m_fieldList;
    QList<FormField *> m_formFields;
    QHash<QWidget *, QDomNode> m_labelContainers;
    QHBoxLayout *m_topLayout = nullptr;
    QWidget *m_contentWidget = nullptr;
    QLayout *m_currentLayout = nullptr;
    QWidget *m_currentWidget = nullptr;
    bool m_hiddenFlag = false;
};
