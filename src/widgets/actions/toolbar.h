#pragma once

#include <QList>
#include <QToolBar>

class Action;
class QDomDocument;
class QDomElement;

// A form's tool bar, filled from the server's tool-bar document (".4tb"). Named "ToolBar", icons of
// 15 x 15 pixels; its items are disabled Actions in document order, owned by the tool bar. The form
// connects the items and enables the ones the current dialog allows.
class ToolBar : public QToolBar
{
    Q_OBJECT

public:
    static constexpr int iconEdge = 15;

    explicit ToolBar(QWidget *parent = nullptr);

    const QList<Action *> &items() const { return m_items; }
    // The first item of that name (exact), or null.
    Action *item(const QString &name) const;

    // A document element named "ToolBar" carries the tool bar's own attributes (text position, icons or
    // text hidden, hidden); its child elements, whatever the document element is called, are the
    // ToolBarItem and ToolBarSeparator entries.
    void parseFile(const QDomDocument &xmlToolBar);

    // The document's "hidden" attribute asked for the tool bar to stay hidden.
    bool isHiddenByDocument() const { return m_hiddenByDocument; }

private:
    void parseElement(const QDomElement &element);
    void applyToolBarAttributes(const QDomElement &element);

    QList<Action *> m_items;
    bool m_hiddenByDocument = false;
};
