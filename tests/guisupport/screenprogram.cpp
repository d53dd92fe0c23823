/*
 * Drives a ScreenHandler through the calls a program would cause, so that tests can open forms,
 * start statements and read the replies. A test starts the handler, opens a window with a form and
 * may then arm a statement on the form's fields. The take functions empty the spy they read, so a
 * reply is returned by one call only.
 */
#include "screenprogram.h"

#include "support/fixturefiles.h"

#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/context/context.h"

#include <QApplication>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int placeholderSize = 100;

} // namespace

QString screenFixtureText(const QString &name)
{
    return fixtureFileText(u"screen/"_s + name);
}

void startScreenProgram(ScreenHandler &handler, int id, int pid)
{
    handler.setIdentity(id, pid);
    handler.createWindow(QString::fromLatin1(FglForm::placeholderWindowName), QString(), 0, 0,
                         placeholderSize, placeholderSize, QString(), QString::number(id));
}

std::unique_ptr<ScreenHandler> startedScreenProgram(int id, int pid)
{
    auto handler = std::make_unique<ScreenHandler>();
    startScreenProgram(*handler, id, pid);
    return handler;
}

void openWindowWithFixtureForm(ScreenHandler &handler, const QString &window, const QString &form,
                               const QString &fixture)
{
    handler.createWindow(window, QString(), 0, 0, 0, 0, form, u"1"_s);
    // The XML is handed over under the window's name, the form's name having gone to createWindow;
    // openAndDisplayFixtureForm passes it under the form's name and displays it separately.
    handler.handleXMLForm(window, screenFixtureText(fixture), true);
}

void openAndDisplayFixtureForm(ScreenHandler &handler, const QString &window, const QString &form,
                               const QString &fixture)
{
    handler.createWindow(window);
    handler.handleXMLForm(form, screenFixtureText(fixture), false);
    handler.displayForm(form);
}

QList<QDomElement> takeReplyElements(QSignalSpy &replies)
{
    QList<QDomElement> result;
    for (const QList<QVariant> &arguments : std::as_const(replies)) {
        // The first signal argument is the reply text, so the spy must watch a signal that has
        // one.
        const QString text = arguments.first().toString();
        QDomDocument document;
        if (document.setContent(text)) {
            result.append(document.documentElement());
        } else {
            // An unparsable reply keeps its place, so the result has one element per recorded
            // signal; takeReplyIds gives an empty id for it.
            QDomElement unparsable = document.createElement(u"unparsable"_s);
            unparsable.appendChild(document.createTextNode(text));
            result.append(unparsable);
        }
    }
    replies.clear();
    return result;
}

QStringList takeReplyIds(QSignalSpy &replies)
{
    QStringList ids;
    for (const QDomElement &reply : takeReplyElements(replies))
        ids.append(reply.attribute(u"ID"_s));
    return ids;
}

QStringList replyRows(const QDomElement &reply)
{
    QStringList rows;
    // Rows are found at any depth, in document order. Subscript 2 with the cells "a" and "b"
    // becomes "2=a|b"; a row without cells ends after the sign.
    const QDomNodeList elements = reply.elementsByTagName(u"ROW"_s);
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement row = elements.at(i).toElement();
        QStringList values;
        const QDomNodeList cells = row.elementsByTagName(u"SV"_s);
        for (int c = 0; c < cells.size(); ++c)
            values.append(cells.at(c).toElement().text());
        rows.append(row.attribute(u"SUBSCRIPT"_s) + u'=' + values.join(u'|'));
    }
    return rows;
}

void deleteFormWindows()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FglForm *>(widget))
            widget->deleteLater();
    }
    // Deferred deletes otherwise wait for the event loop. The null receiver covers every object,
    // so pending deletions other than those of the forms are carried out too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void startInputArray(ScreenHandler &handler, int arrCount, int maxArrSize, int context)
{
    const QString statement = QStringLiteral("INPUTARRAY");
    // Only this call names the context; the two sizes follow by statement name alone.
    handler.setFormOpts(statement, true, context);
    handler.setFormOpts(statement, QStringLiteral("ARRCOUNT"), arrCount);
    handler.setFormOpts(statement, QStringLiteral("MAXARRSIZE"), maxArrSize);
}

bool armStatementOnFields(ScreenHandler &handler, const QString &statement, const QList<QWidget *> &fields)
{
    FglForm *form = handler.currentForm();
    // Checked before the statement is set, so this failure arms nothing.
    if (!form || fields.isEmpty())
        return false;
    handler.setFormOpts(statement, true, 0);
    // Fetched after the statement is set, so the fields join the context that is current from then
    // on.
    Context *context = handler.getCurrentContext();
    if (!context)
        return false;
    for (QWidget *field : fields) {
        context->addField(field);
        // The program's statement enables its fields.
        field->setEnabled(true);
    }
    form->setCurrentFocus(fields.first());
    handler.waitForEvent();
    form->show();
    // Keyboard focus needs an active window, and the window system activates it asynchronously.
    // The form is therefore awaited on screen before it is activated, and the focus is polled at
    // the end, giving false on a timeout.
    if (!QTest::qWaitForWindowExposed(form))
        return false;
    form->activateWindow();
    fields.first()->setFocus();
    return QTest::qWaitFor([&] { return QApplication::focusWidget() == fields.first(); });
}
