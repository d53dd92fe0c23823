/*
 * Turns field errors into status bar messages, or into log warnings when no status bar can be
 * reached.
 */
#include "screen/fields/fieldstatus.h"

#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"

#include <QCoreApplication>
#include <QDebug>

namespace FieldStatus {

bool isSquishRun()
{
    return QCoreApplication::arguments().contains(QLatin1StringView(squishArgument));
}

void reportMissingDisplayFields(FglForm *form, const QStringList &names)
{
    // The test robot silences only this report; showError called directly still shows its text.
    if (names.isEmpty() || isSquishRun())
        return;
    for (const QString &name : names)
        showError(form, QStringLiteral("ERROR in DISPLAYTO: Field not found: ") + name);
}

void showError(FglForm *form, const QString &text)
{
    StatusBar *bar = form ? form->formStatusBar() : nullptr;
    // A null form ends up here as well, so callers need not check it first.
    if (!bar) {
        qWarning().noquote() << text;
        return;
    }
    bar->displayError(text);
}

} // namespace FieldStatus
