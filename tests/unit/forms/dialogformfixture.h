#pragma once

// A form running one dialog statement over generated fields "f0".."fN-1", for the in-process tests of
// the form's navigation, event filter and value checks.

#include "forms/fglform.h"
#include "formqueueprobe.h"
#include "widgets/context/context.h"

#include <QDomDocument>
#include <QStringList>
#include <QTest>

struct FieldSpec
{
    QString kind = QStringLiteral("Edit"); // the widget element of the form layout
    QString sqlType = QStringLiteral("CHAR(10)");
    QString widgetAttributes; // extra attributes of the widget element
};

inline QDomDocument dialogFormLayout(const QList<FieldSpec> &fields)
{
    QString grid;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldSpec &spec = fields.at(i);
        grid += QStringLiteral("<FormField name=\"formonly.f%1\" colName=\"f%1\" sqlTabName=\"formonly\" "
                               "sqlType=\"%2\" fieldId=\"%1\" tabIndex=\"%3\"><%4 width=\"10\" posX=\"0\" "
                               "posY=\"%1\" gridWidth=\"10\" %5/></FormField>")
                    .arg(i)
                    .arg(spec.sqlType)
                    .arg(i + 1)
                    .arg(spec.kind, spec.widgetAttributes);
    }
    QDomDocument document;
    document.setContent(QStringLiteral("<Form name=\"f_test\" width=\"20\" height=\"%1\"><Grid width=\"20\" "
                                       "height=\"%1\">%2</Grid></Form>")
                            .arg(fields.size())
                            .arg(grid));
    return document;
}

class DialogFormFixture
{
public:
    DialogFormFixture(const QList<FieldSpec> &specs, int state, bool wrap = false)
    {
        form.setFormLayout(dialogFormLayout(specs));
        context.setType(state);
        context.setOption(ContextOption::Wrap, wrap ? 1 : 0);
        for (const QPointer<QObject> &entry : form.fieldWidgets) {
            context.addField(entry.data());
            fields.append(qobject_cast<QWidget *>(entry.data()));
        }
        form.setContext(&context);
        form.pushInteractionState(state);
        form.show();
        form.setCurrentFocus(fields.value(0));
        form.b_getch_swin = true;
    }

    static QList<FieldSpec> plainFields(int count) { return QList<FieldSpec>(count, FieldSpec()); }

    // BEFORE FIELD "B<i>" and AFTER FIELD "A<i>" for every field.
    void registerFieldBlocks()
    {
        for (int i = 0; i < fields.size(); ++i) {
            form.addFormEvent(
                event(Fgl::BeforeField, QStringLiteral("B%1").arg(i), fields.at(i)->objectName()));
            form.addFormEvent(
                event(Fgl::AfterField, QStringLiteral("A%1").arg(i), fields.at(i)->objectName()));
        }
    }

    static Fgl::Event event(Fgl::EventType type, const QString &id, const QString &attribute = QString())
    {
        return formEvent(type, id, attribute);
    }

    // The ids of the queued events, in order; the queue is emptied.
    QStringList takeQueuedIds() { return ::takeQueuedIds(form); }

    int currentIndex() const { return int(fields.indexOf(form.currentFocus())); }

    Context context; // outlives the form, which keeps a plain pointer to it
    FglForm form{QStringLiteral("w_test")};
    QList<QWidget *> fields;
};
