#include "screen/screenhandler.h"

#include "core/log/traceswitches.h"
#include "forms/formwindowinfo.h"
#include "protocol/seams/screenhandlerlist.h"

#include <QXmlStreamWriter>

#include <atomic>
#include <cstdio>

namespace {

const QLatin1StringView kDummyWindowName("dummy_korvel");
const QLatin1StringView kStopEventId("-999");

std::atomic<int> controllerCounter{0};

QPointer<ScreenHandler> &pendingParent()
{
    static QPointer<ScreenHandler> parent;
    return parent;
}

int &pendingMode()
{
    static int mode = 0;
    return mode;
}

} // namespace

ScreenHandler::ScreenHandler(QObject *parent)
    : QObject(parent)
{
    setObjectName(QString::number(++controllerCounter));
}

ScreenHandler::~ScreenHandler()
{
    ScreenHandlerList::remove(this);
}

void ScreenHandler::setIdentity(int id, int pid)
{
    m_id = id;
    m_pid = pid;
}

void ScreenHandler::setCurrForm(QWidget *form)
{
    m_currentForm = form;
    if (form && !m_forms.contains(form))
        m_forms.append(form);
}

QString ScreenHandler::currentWindowName() const
{
    const FormWindowInfo *info = formWindowInfo(m_currentForm.data());
    if (info)
        return info->formName();
    return m_currentForm ? m_currentForm->objectName() : QString();
}

bool ScreenHandler::currentWindowIsDummy() const
{
    return m_currentForm && currentWindowName() == kDummyWindowName;
}

void ScreenHandler::closeAllWindows()
{
    const QList<QPointer<QWidget>> forms = m_forms;
    m_forms.clear();
    m_currentForm.clear();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        if (QWidget *form = it->data()) {
            form->close();
            form->deleteLater();
        }
    }
}

QString ScreenHandler::stopReply(int id)
{
    QString reply;
    QXmlStreamWriter writer(&reply);
    writer.writeEmptyElement(QStringLiteral("TRIGGERED"));
    writer.writeAttribute(QStringLiteral("ID"), QString(kStopEventId));
    writer.writeAttribute(QStringLiteral("ENVELOPEID"), QString::number(id));
    writer.writeEndDocument();
    return reply;
}

void ScreenHandler::closeProgramm()
{
    Q_EMIT fglFormResponse(stopReply(m_id));
}

ScreenHandler *ScreenHandler::pendingRunParent()
{
    return pendingParent().data();
}

int ScreenHandler::pendingRunParentMode()
{
    return pendingMode();
}

void ScreenHandler::setPendingRunParent(ScreenHandler *parent, int mode)
{
    pendingParent() = parent;
    pendingMode() = mode;
}

void ScreenHandler::stopProtocolTimer()
{
    if (NYX::protoTraceEnabled()) {
        std::fprintf(stderr, "GUI: stopProtocolTimer entered, this=%p p_fglform=%p\n",
                     static_cast<void *>(this), static_cast<void *>(m_currentForm.data()));
    }
}

void ScreenHandler::activeFocus()
{
    if (QWidget *form = m_currentForm.data()) {
        form->raise();
        form->activateWindow();
    }
}
