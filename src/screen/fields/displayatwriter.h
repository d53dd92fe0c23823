#pragma once

#include <QSet>
#include <QString>

class QLabel;
class QWidget;

// DISPLAY AT on a character-cell form: writes text into the line labels the layout builder made (each
// with the properties "fieldId", its line, and "posX", its first column), or clears a line from a column.
class DisplayAtWriter
{
public:
    explicit DisplayAtWriter(QWidget *form);

    void write(int line, int column, bool clearLine, const QString &text);

private:
    enum class Outcome { Next, Stop };

    Outcome writeLabel(QLabel *label, int line, int column, bool clearLine, QString &text);
    // Takes the labels of the line that start at or after the column out of their grid and hides them.
    void removeClearedLabels(QLabel *kept, int line, int column);

    QWidget *m_form;
    QSet<QLabel *> m_cleared; // labels this command took out of view
};
