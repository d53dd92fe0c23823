#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The form layouts a program registered (OPEN FORM, or the form of a window-opening command), by form
// name; a name registered again replaces its text. GUI thread.
class RegisteredForms
{
public:
    // At most this many names are listed in the "Form not found" report.
    static constexpr int listedNameLimit = 20;

    void registerForm(const QString &formName, const QString &formText);
    // The text registered under the name; empty when there is none.
    QString formText(const QString &formName) const;
    bool contains(const QString &formName) const { return m_forms.contains(formName); }
    int count() const { return int(m_forms.size()); }
    // The registered names, sorted (case-sensitive).
    QStringList sortedNames() const;

    // The report of a form name that is not registered.
    static QString notFoundTitle();
    QString notFoundText(const QString &formName) const;

private:
    QHash<QString, QString> m_forms;
};
