#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class LineEdit;

// The line edits a CONSTRUCT turned into free text, each with the rules it had before: SQL type, input
// mask, maximum length, CHAR length limit and alignment. When the statement ends (FREE, or the next
// statement on the window) every field gets them back, so that an INPUT or DISPLAY after the query sees
// the field as the form defined it, and a later CONSTRUCT checks its criteria against the column's type
// again. GUI thread only.
class FreeTextFields
{
public:
    FreeTextFields() = default;
    ~FreeTextFields();
    FreeTextFields(const FreeTextFields &) = delete;
    FreeTextFields &operator=(const FreeTextFields &) = delete;

    // Notes the field's rules and makes it free text: no input mask, type "CHAR", any length. A field
    // already noted stays as it is.
    void makeFreeText(LineEdit *edit);
    // Gives every noted field that still exists its rules back and forgets them all.
    void restoreAll();
    bool isEmpty() const { return m_saved.isEmpty(); }

private:
    struct SavedRules
    {
        QPointer<LineEdit> edit;
        QString sqlType;
        QString inputMask;
        int maxLength = 0;
        int charLengthLimit = 0;
        int alignment = 0;
    };

    QList<SavedRules> m_saved;
};
