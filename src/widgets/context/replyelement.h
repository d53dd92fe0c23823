#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One element of a reply to the 4GL program: a name, attributes in the order they were first set, a
// text and child elements. A value the user must not see in traces (a password field) is marked
// secret. Written as one line: no indentation, no line break; line feeds and carriage returns in texts
// become the character references "&#x0A;" and "&#x0D;".
class ReplyElement
{
public:
    enum class Secrets {
        Reveal, // the text that goes to the program
        Mask,   // the copy for traces and logs: secret texts read "***"
    };

    explicit ReplyElement(const QString &name = QString());

    QString name() const { return m_name; }

    // Sets or replaces an attribute; a new one goes after the others.
    void setAttribute(const QString &name, const QString &value);
    void setAttribute(const QString &name, int value);
    bool hasAttribute(const QString &name) const;
    QString attribute(const QString &name) const;

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool isSecret() const { return m_secret; }
    void setSecret(bool secret) { m_secret = secret; }

    void appendChild(const ReplyElement &child) { m_children.append(child); }
    const QList<ReplyElement> &children() const { return m_children; }

    QString toLine(Secrets secrets = Secrets::Reveal) const;

private:
    QString m_name;
    QList<QPair<QString, QString>> m_attributes;
    QString m_text;
    bool m_secret = false;
    QList<ReplyElement> m_children;

    friend class ReplyLineWriter;
};
