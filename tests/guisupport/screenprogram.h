#pragma once

#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ScreenHandler;
class QSignalSpy;
class QWidget;

// The text of a form fixture in tests/fixtures/screen.
QString screenFixtureText(const QString &name);

// A program's screen controller as the protocol engine starts it: its identity and the placeholder
// window first.
void startScreenProgram(ScreenHandler &handler, int id, int pid);
std::unique_ptr<ScreenHandler> startedScreenProgram(int id, int pid);

// OPEN WINDOW ... WITH FORM: the window (with the form's name as its id) is created and the fixture's form
// opened and shown in it.
void openWindowWithFixtureForm(ScreenHandler &handler, const QString &window, const QString &form,
                               const QString &fixture);

// OPEN WINDOW, OPEN FORM and DISPLAY FORM in three steps.
void openAndDisplayFixtureForm(ScreenHandler &handler, const QString &window, const QString &form,
                               const QString &fixture);

// The replies a spy on a controller's fglFormResponse recorded since the last call, parsed (a reply that is
// no XML comes as an element named "unparsable" holding the text); the spy is emptied.
QList<QDomElement> takeReplyElements(QSignalSpy &replies);

// The ID attributes of those replies, in order; the spy is emptied.
QStringList takeReplyIds(QSignalSpy &replies);

// The rows a reply tells of (SYNCROWS of an INPUT ARRAY), as "subscript=v1|v2|..." in reply order.
QStringList replyRows(const QDomElement &reply);

// Deletes every form window left by a test (later, then at once through the posted deletes). Only the
// windows: the column delegates of a table own their parentless template editors.
void deleteFormWindows();

// The program starts an INPUT ARRAY in the dialog context with ARRCOUNT and MAXARRSIZE as given; its
// screen record joins it later (setScreenRecordEnabled), after any events are registered.
void startInputArray(ScreenHandler &handler, int arrCount, int maxArrSize, int context = 0);

// The program arms an INPUT or CONSTRUCT (statement "INPUT" / "CONSTRUCT") over the fields, which it
// enables, with the cursor in the first; the form is shown and active and the first field has the keyboard
// focus. False when the form could not be shown or the focus did not arrive.
bool armStatementOnFields(ScreenHandler &handler, const QString &statement, const QList<QWidget *> &fields);
