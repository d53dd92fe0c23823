#pragma once

#include <QJsonObject>

// The card the assistant page shows for one tool answer: a customer, the session context, any other
// tool's data as JSON text, or the failure's message. The page shows every member as text.
namespace NYX::Ai {

QJsonObject buildAnswerCard(const QJsonObject &envelope);

} // namespace NYX::Ai
