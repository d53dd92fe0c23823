#pragma once

#include <QPointer>
#include <QWidget>

// The AI assistant pane beside a module container's window area. This is the pane's frame only: it knows
// the screen controller whose program it serves; the conversation itself is not part of it yet.
class AiAssistantPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AiAssistantPanel(QWidget *parent = nullptr);

    // The screen controller whose current form the assistant talks about (weak; null allowed).
    void setContextSource(QObject *screenHandler);
    QObject *contextSource() const { return m_contextSource.data(); }

private:
    QPointer<QObject> m_contextSource;
};
