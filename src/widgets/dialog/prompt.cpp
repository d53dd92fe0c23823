/*
 * Shows one line of input and turns the way the window closes into an XML reply. Accepting, by
 * Return, Enter or the first change in character mode, sets m_accepted and then closes; other
 * closes leave it false. closeEvent is the one place that builds and emits the reply, so the flag
 * must be set before close() is called.
 */
#include "widgets/dialog/prompt.h"

#include "core/text/textcleaning.h"
#include "widgets/fields/displayattributes.h"
#include "widgets/fields/lineedit.h"

#include <QCloseEvent>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

constexpr int kReplyIndent = 1;
const QString kTriggered = QStringLiteral("TRIGGERED");

} // namespace

Prompt::Prompt(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

Prompt::Prompt(const QString &text, int charMode, int fieldAttribute, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_layout(new QHBoxLayout(this))
    , m_input(new LineEdit)
{
    setModal(true);
    m_layout->addWidget(new QLabel(text, this));
    m_layout->addWidget(m_input);
    setDisplayAttributes(fieldAttribute, m_input);
    m_input->setEnabled(true);
    m_input->setFocus();
    if (charMode != 0) {
        m_charMode = true;
        connect(m_input, &QLineEdit::textChanged, this, &Prompt::promptLineEditTextChanged);
    }
}

// Typing 42 gives TRIGGERED with ID ACCEPT, holding SVS, then SV, then the text 42; the DOM
// escapes special characters on output.
QString Prompt::acceptReply(const QString &value)
{
    QDomDocument doc;
    QDomElement triggered = doc.createElement(kTriggered);
    triggered.setAttribute(QStringLiteral("ID"), QStringLiteral("ACCEPT"));
    QDomElement svs = doc.createElement(QStringLiteral("SVS"));
    QDomElement sv = doc.createElement(QStringLiteral("SV"));
    if (!value.isNull())
        sv.appendChild(doc.createTextNode(value));
    svs.appendChild(sv);
    triggered.appendChild(svs);
    doc.appendChild(triggered);
    return doc.toString(kReplyIndent);
}

QString Prompt::interruptReply()
{
    QDomDocument doc;
    QDomElement triggered = doc.createElement(kTriggered);
    triggered.setAttribute(QStringLiteral("ID"), QStringLiteral("INTERRUPT"));
    doc.appendChild(triggered);
    return doc.toString(kReplyIndent);
}

// Connected in character mode only. A paste of several characters is one change, so the reply
// carries them all.
void Prompt::promptLineEditTextChanged(const QString &)
{
    m_accepted = true;
    close();
}

void Prompt::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        m_accepted = true;
        close();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void Prompt::closeEvent(QCloseEvent *event)
{
    event->accept();
    // A hidden prompt has nothing left to answer; this keeps a repeated close from sending a
    // second reply.
    if (!isVisible())
        return;
    QString reply;
    // The bare constructor leaves m_input null, and such a prompt answers INTERRUPT even when
    // accepted.
    if (m_accepted && m_input) {
        const QString typed = m_input->text();
        const bool password = m_input->echoMode() != QLineEdit::Normal;
        QString value = typed.isNull() ? QString() : NYX::cleanTextForServer(typed, !password, false);
        // Cleaning may turn text into a null string; an empty one replaces it so that acceptReply
        // still adds a text node.
        if (!typed.isNull() && value.isNull())
            value = QLatin1String("");
        reply = acceptReply(value);
    } else {
        reply = interruptReply();
    }
    Q_EMIT sendDirect(reply);
}
