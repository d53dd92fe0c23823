/*
 * Keeps form layout texts in a hash by name and builds the report for a name that is missing. The
 * report lists names through sortedNames, because a QHash has no dependable order.
 */
#include "screen/forms/registeredforms.h"

#include <algorithm>

void RegisteredForms::registerForm(const QString &formName, const QString &formText)
{
    m_forms.insert(formName, formText);
}

QString RegisteredForms::formText(const QString &formName) const
{
    return m_forms.value(formName);
}

QStringList RegisteredForms::sortedNames() const
{
    QStringList names = m_forms.keys();
    std::sort(names.begin(), names.end());
    return names;
}

QString RegisteredForms::notFoundTitle()
{
    return QStringLiteral("Form not found");
}

QString RegisteredForms::notFoundText(const QString &formName) const
{
    const QStringList names = sortedNames();
    QStringList listed = names.mid(0, listedNameLimit);
    // With 23 names, 20 are listed and the last line reads "and 3 more".
    if (names.size() > listedNameLimit)
        listed.append(QStringLiteral("\u2026 and %1 more").arg(names.size() - listedNameLimit));
    // The three texts go into one arg call, so a "%2" inside a form name is not replaced in turn.
    return QStringLiteral("Form '%1' is not registered in this session.\n\nAvailable forms (%2):\n  %3\n\n"
                          "Likely cause: 4GL referenced a form name that was renamed or removed in the XML, "
                          "or the XML was not redeployed after a 4GL change.")
        .arg(formName, QString::number(names.size()), listed.join(QStringLiteral("\n  ")));
}
