#pragma once

#include <QPointer>

class FglForm;
class QDomDocument;
class QHBoxLayout;
class QScrollArea;
class QWidget;
class XmlParser;

// Puts a form-layout document into a form window: the builder makes its widgets in place in the form's
// content row (in a scroll area unless the layout holds a screen-array table, left of the command
// column), the form's field lists are filled from it, and every widget is wired to the form's events,
// checks and cursor tracking. The previous layout goes first, with its lists. GUI thread; one per form.
class FormLayoutInstaller
{
public:
    explicit FormLayoutInstaller(FglForm &form);

    // The row of the form's frame that takes the layout (set once, when the frame is built).
    void setContentRow(QHBoxLayout *row) { m_contentRow = row; }
    void install(const QDomDocument &docLayout);
    // Drops the current layout: its widgets, the form's lists, record views and table flag.
    void retire();

    QWidget *elements() const;
    QScrollArea *scrollArea() const;
    XmlParser *builder() const;

private:
    // Puts the form elements into the content row: directly with a table, else in a scroll area.
    void placeFormElements(bool withTable);
    // Where the form area goes in the content row: before the first menu widget, else at the end.
    int formAreaIndex() const;
    void wireLayoutWidgets();

    FglForm &m_form;
    QHBoxLayout *m_contentRow = nullptr;
    QPointer<XmlParser> m_builder;
    QPointer<QWidget> m_formElements;
    QPointer<QScrollArea> m_scrollArea;
};
