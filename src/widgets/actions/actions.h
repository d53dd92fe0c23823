#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class Action;
class QDomDocument;
class QDomElement;
class QWidget;

// The action definitions of one form, read from the server's action-defaults (".4ad"), icon (".4id")
// and shortcut (".4sc") documents. Each parse appends in document order; nothing is removed. Every
// Action it creates has the form as its parent.
class Actions : public QObject
{
    Q_OBJECT

public:
    // The form is recorded; it is also the parent unless another one is given.
    explicit Actions(QWidget *form, QObject *parent = nullptr);

    QWidget *form() const { return m_form.data(); }
    const QList<Action *> &actions() const { return m_actions; }

    // Reads the child elements of the document element (its own name does not matter): ActionDefault,
    // Icon and Shortcut, compared case-sensitively; anything else is skipped. Returns the actions the
    // ActionDefault elements defined, in document order (the form adds those to its commands).
    QList<Action *> parseFile(const QDomDocument &xmlActions);

private:
    void parseElement(const QDomElement &element, QList<Action *> *actionDefaults);
    Action *parseActionDefault(const QDomElement &element);
    void parseIcon(const QDomElement &element);
    void parseShortcut(const QDomElement &element);
    void append(Action *action);

    QPointer<QWidget> m_form;
    QList<Action *> m_actions;
};
