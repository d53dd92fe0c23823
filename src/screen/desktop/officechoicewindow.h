#pragma once

#include <QWidget>

class QComboBox;

// The window in which the user picks the Office suite for text and table documents. Apply (also F12,
// Enter, Return) emits applied() and closes; Cancel (also Escape, Alt+Q) closes without it. Top-level,
// not modal, deletes itself when closed.
class OfficeChoiceWindow : public QWidget
{
    Q_OBJECT
public:
    // The stored choices: 0 none, 1 Microsoft Office, 2 Open/LibreOffice.
    OfficeChoiceWindow(int documentChoice, int tableChoice);

    QComboBox *documentChooser() const { return m_document; }
    QComboBox *tableChooser() const { return m_table; }

Q_SIGNALS:
    void applied();

private:
    void apply();

    QComboBox *m_document;
    QComboBox *m_table;
};
