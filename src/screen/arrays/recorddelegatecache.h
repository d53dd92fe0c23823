#pragma once

#include <QHash>
#include <QList>
#include <QString>

class FglForm;
class LineEditDelegate;

// The cell delegates of the screen records named while a batch of rows is written (between
// ScreenHandler::beginArrayRows and endArrayRows): the rows of one ROWS element name the same record, so
// it is looked up once per batch. Only the row commands run inside a batch and they change no widgets.
// Outside a batch every lookup goes to the form. GUI thread only.
class RecordDelegateCache
{
public:
    void open();
    void close();

    QList<LineEditDelegate *> recordDelegates(const FglForm *form, const QString &name);

private:
    bool m_open = false;
    const FglForm *m_form = nullptr;
    QHash<QString, QList<LineEditDelegate *>> m_delegates;
};
