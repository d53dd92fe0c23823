#include "assist/ai/aiassistantpanel.h"

#include <QDebug>

AiAssistantPanel::AiAssistantPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AiAssistantPanel"));
}

void AiAssistantPanel::setContextSource(QObject *screenHandler)
{
    if (screenHandler != m_contextSource)
        qDebug() << "NYX5 AI panel context source:" << screenHandler;
    m_contextSource = screenHandler;
}
