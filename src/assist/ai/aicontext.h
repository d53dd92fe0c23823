#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class AssistController;

// The records that tell the assistant page and the services behind it where the user stands.
namespace NYX::Ai {

// The program's situation: database, company, user, client version, module, current form and field, and
// the customer the form shows (its first non-empty "nr_kunde" line edit). Eight members without a
// controller. GUI thread.
QJsonObject buildAiContext(const AssistController *controller, const QString &requestId);

// The company of a controller as sent to the services: the one of SETCONTEXT, else the window context's.
QString controllerCompany(const AssistController *controller);

// Where help was opened: language, help number, program, company, and either the documentation page
// ("taste" F10 and "doku", for a help number left empty on a web address) or the current form and field.
QJsonObject buildHelpContext(const AssistController *controller, const QString &lang, const QString &helpId,
                             const QString &address, bool documentMode);

// The quick-action buttons of the assistant page, {"id", "label"} each.
QJsonArray quickActions();

// The conversation key of a help context: its "form", trimmed and lower-cased.
QString helpFormKey(const QJsonObject &helpContext);

} // namespace NYX::Ai
