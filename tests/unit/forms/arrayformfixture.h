#pragma once

// A form in DISPLAY ARRAY (or INPUT ARRAY) over the screen array s_cust (nr, name, city) of the array
// fixture, with five rows and BEFORE ROW "BR" and AFTER ROW "AR" registered; the table holds the 4GL
// focus. A column may be made one that takes no input (noEntry).

#include "forms/fglform.h"
#include "formqueueprobe.h"
#include "widgets/context/context.h"
#include "widgets/table/tableview.h"

#include <QDomDocument>
#include <QFile>
#include <QItemSelectionModel>
#include <QPoint>
#include <QStringList>
#include <QTimer>

class ArrayFormFixture
{
public:
    static constexpr int rowCount = 5;

    explicit ArrayFormFixture(bool input = false, int noEntryColumn = -1)
    {
        QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR "/screen/array_form.xml"));
        QDomDocument layout;
        if (file.open(QIODevice::ReadOnly))
            layout.setContent(file.readAll());
        if (noEntryColumn >= 0)
            layout.elementsByTagName(QStringLiteral("TableColumn"))
                .at(noEntryColumn)
                .toElement()
                .setAttribute(QStringLiteral("noEntry"), 1);
        form.setFormLayout(layout);
        table = form.formElements()->findChild<TableView *>();
        context.setType(input ? Context::InputArray : Context::DisplayArray);
        form.setContext(&context);
        form.pushInteractionState(input ? FglForm::InputArrayState : FglForm::DisplayArrayState);
        form.addFormEvent(event(Fgl::BeforeRow, QStringLiteral("BR")));
        form.addFormEvent(event(Fgl::AfterRow, QStringLiteral("AR")));
        if (!table)
            return;
        context.addScreenRecord(table, input);
        context.setOption(ContextOption::ArrCount, rowCount);
        form.show();
        form.setCurrentFocus(table);
        form.b_getch_swin = true;
    }

    // Puts the cursor on the cell (the move's own events are dropped).
    void placeCursor(int row, int column = 0)
    {
        table->selectionModel()->setCurrentIndex(table->model()->index(row, column),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        form.takeQueuedEvents();
    }

    QPoint cursor() const { return {table->currentIndex().row(), table->currentIndex().column()}; }

    static Fgl::Event event(Fgl::EventType type, const QString &id, const QString &attribute = QString())
    {
        return formEvent(type, id, attribute);
    }

    // The ids of the queued events, in order; the queue is emptied.
    QStringList takeQueuedIds() { return ::takeQueuedIds(form); }

    Context context; // outlives the form, which keeps a plain pointer to it
    FglForm form{QStringLiteral("w_arr")};
    TableView *table = nullptr;
};
