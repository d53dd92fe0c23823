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
    // Classic: the dialog button images. Themed (the login panel's menu): the window background of the
    // theme in force (white in the light theme) and the styled buttons of that theme.
    enum class Look { Classic, Themed };
    static constexpr int themedButtonWidth = 120;

    // The stored choices: 0 none, 1 Microsoft Office, 2 Open/LibreOffice.
    OfficeChoiceWindow(int documentChoice, int tableChoice, Look look = Look::Classic);

    QComboBox *documentChooser() const { return m_document; }
    QComboBox *tableChooser() const { return m_table; }

Q_SIGNALS:
    void applied();

private:
    void apply();

    QComboBox *m_document;
    QComboBox *m_table;
};
