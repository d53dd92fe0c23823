#pragma once

#include <QObject>
#include <QPointer>

class FieldHelpWidget;

// Shows the help a 4GL program sends for a field: at most one bubble, centred on the primary screen; a new
// help fades the old one out. One per process, created on first use, GUI thread (the protocol worker calls
// showHelp by a queued call).
class FieldHelpManager : public QObject
{
    Q_OBJECT

public:
    static FieldHelpManager *instance();

    // Replaces the current bubble by one with this title and rich text.
    Q_INVOKABLE void showHelp(const QString &title, const QString &text);

    FieldHelpWidget *currentBubble() const { return m_current; }

private:
    FieldHelpManager() = default;

    QPointer<FieldHelpWidget> m_current;
};
