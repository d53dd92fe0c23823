#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One element of a reply to the 4GL program: a name, attributes in the order they were first set, a
// text and child elements. Written as one line: no indentation, no line break; line feeds and carriage
// returns in texts become the character references "&#x0A;" and "&#x0D;".
class ReplyElement
{
public:
    explicit ReplyElement(const QString &name = QString());

    QString name() const { return m_name; }

    // Sets or replaces an attribute; a new one goes after the others.
    void setAttribute(const QString &name, const QString &value);
    void setAttribute(const QString &name, int value);
    bool hasAttribute(const QString &name) const;
    QString attribute(const QString &name) const;

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    void appendChild(const ReplyElement &child) { m_children.append(child); }
    const QList<ReplyElement> &children() const { return m_children; }

    QString toLine() const;

private:
    QString m_name;
    QList<QPair<QString, QString>> m_attributes;
    QString m_text;
    QList<ReplyElement> m_children;

    friend class ReplyLineWriter;
};
