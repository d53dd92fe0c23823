#pragma once

#include <QDialog>
#include <QString>

class LineEdit;
class QHBoxLayout;
class QLabel;

// The window of the 4GL PROMPT statement: the prompt text and one input line. It answers the program
// itself: when it closes it emits the complete TRIGGERED reply, ACCEPT with the typed value or INTERRUPT.
// The screen controller creates it (no parent, no flags), places it over the program's window, shows it
// and connects sendDirect to its own slot of that name.
class Prompt : public QDialog
{
    Q_OBJECT

public:
    // A bare dialog for Qt's meta-type system.
    explicit Prompt(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    // charMode non-zero: PROMPT ... FOR CHAR, the first change of the input answers.
    Prompt(const QString &text, int charMode, int fieldAttribute, QWidget *parent = nullptr,
           Qt::WindowFlags flags = {});

    bool isAccepted() const { return m_accepted; }
    bool isCharMode() const { return m_charMode; }
    LineEdit *inputLine() const { return m_input; }

    // The reply document for an accepted value (a null value gives an empty SV) or INTERRUPT.
    static QString acceptReply(const QString &value);
    static QString interruptReply();

Q_SIGNALS:
    // The serialised TRIGGERED reply, sent once when the prompt closes.
    void sendDirect(const QString &reply);

public Q_SLOTS:
    void promptLineEditTextChanged(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QHBoxLayout *m_layout = nullptr;
    LineEdit *m_input = nullptr;
    bool m_accepted = false;
    bool m_charMode = false;
};
