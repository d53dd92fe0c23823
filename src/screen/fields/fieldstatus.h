#pragma once

#include <QString>
#include <QStringList>

class FglForm;

// Reports trouble with field commands in the form's status bar.
namespace FieldStatus {

inline constexpr const char *squishArgument = "-squish";

// True when the client runs under the GUI test robot, which sends names of fields a form may lack.
bool isSquishRun();
// "ERROR in DISPLAYTO: Field not found: <name>" for each name, unless under the test robot.
void reportMissingDisplayFields(FglForm *form, const QStringList &names);
// An error text in the form's status bar (a log line when it has none).
void showError(FglForm *form, const QString &text);

} // namespace FieldStatus
