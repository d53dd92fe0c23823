#pragma once

#include "protocol/xml/xmlnode.h"

#include <QMutex>
#include <QSet>
#include <QString>

// Keeps the values of password fields out of the diagnostic copies of the replies of one connection
// (protocol trace, debug window, incident reports); the reply on the wire is never changed.
//
// A field is a password field when the server gives it the display attribute "invisible" (0x20000):
// the ATTRIBUTE of an INPUT (every field it names), of a CONSTRUCT (its FIELD children) or of a
// DISPLAYTO (the fields of its FIELDLIST). The replies name their field values (SV with attribute FN),
// so those values are masked. A PROMPT with that FIELDATTRIBUTE has an unnamed answer: the SV values of
// the next ACCEPT reply are masked. Names once learned stay masked for the connection.
//
// learn() runs on the protocol worker, masked() on whichever thread sends a reply; both lock.
class PasswordFieldMask
{
public:
    static constexpr int invisibleAttribute = 0x20000;
    static constexpr char maskText[] = "***";

    // Notes the password fields that one command of an envelope introduces; name is the command's tag
    // name upper-cased, as the protocol handler reads it.
    void learn(const QString &name, const XmlElement &command);

    // The one masking step for every copy of a reply text that goes to a trace, a log or a window: the
    // reply with the values of known password fields replaced by maskText. Each line (each element of a
    // batch) is masked on its own; a line that is not well-formed is masked by field name as far as its
    // text allows, never passed on as it stands. Unchanged when it names none of them.
    QString masked(const QString &reply);

    QSet<QString> passwordFields() const;

private:
    mutable QMutex m_mutex;
    QSet<QString> m_fields;
    bool m_passwordPromptOpen = false;
};
