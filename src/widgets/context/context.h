#pragma once

#include "widgets/context/freetextfields.h"
#include "widgets/events/fglevent.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QModelIndex;

// The options a dialog context gives a meaning to; any other name is stored and read back unchanged.
namespace ContextOption {
inline constexpr QLatin1String ArrCount("ARRCOUNT");
inline constexpr QLatin1String ArrLine("ARRLINE");
inline constexpr QLatin1String ScrLine("SCRLINE");
inline constexpr QLatin1String MaxArrSize("MAXARRSIZE");
inline constexpr QLatin1String NoNewLines("NONEWLINES");
inline constexpr QLatin1String WithoutDefaults("WITHOUT_DEFAULTS");
inline constexpr QLatin1String Wrap("WRAP");
} // namespace ContextOption

// The state of one active 4GL dialog statement of a form: its kind, the field widgets, screen-array
// tables and cell-editor delegates taking part, the statement's integer options and the widget that had
// the focus last. The screen controller creates one per nesting level and sets it up; the form records
// focus changes in it, the tables keep the cursor options current through it, and the reply builder
// reads it. GUI thread only.
class Context : public QObject
{
    Q_OBJECT

public:
    enum ContextType : qint32 {
        None = 0,
        Menu = 1,
        Input = 2,
        Construct = 3,
        DisplayArray = 4,
        InputArray = 5,
    };

    explicit Context(QObject *parent = nullptr);
    ~Context() override;

    int type() const { return m_type; }
    // A kind other than CONSTRUCT gives the fields a CONSTRUCT made free text their rules back.
    void setType(int type);
    bool isArray() const { return m_type == DisplayArray || m_type == InputArray; }

    // Adds a field widget or a cell-editor delegate once: enables it (a delegate's table) unless it is
    // "noEntry", puts its default in unless WITHOUT_DEFAULTS is set, and in a CONSTRUCT makes a LineEdit
    // free text. The field's "touched" flag starts false.
    void addField(QObject *field);
    // Sets the "touched" flag of every field widget back to false (a new statement, FREE).
    void clearTouchedFields();
    // Adds a screen-array table once, switches it to the statement's mode, wires its cursor to the
    // context and places the cursor on the first input cell (input) or selects the first row.
    void addScreenRecord(QObject *screenRecord, bool input);

    // Stores an option and pushes MAXARRSIZE, NONEWLINES and ARRCOUNT to the tables.
    void setOption(const QString &name, int value);
    // The option's value; a name never set reads as 0 and is entered with 0.
    int getOption(const QString &name);
    void checkOptions();

    // The fields in the order they were added; a destroyed one has dropped out.
    QList<QObject *> fieldList() const;
    // The values of one array row (0-based, in the model the view shows) in the order the reply sends
    // them: every table column with a cell-editor delegate, and the value of every other field.
    QStringList getScreenRecordValues(int row) const;
    // In DISPLAY ARRAY and INPUT ARRAY: takes over the first table's pending row change.
    void refreshScreenRecordRow();

    QObject *lastFocus() const { return m_lastFocus.data(); }
    void setLastFocus(QObject *focus) { m_lastFocus = focus; }

    // Raised whenever ARRCOUNT is set while the statement has a table; consumed by the next reply.
    bool arrCountChanged() const { return m_arrCountChanged; }
    void setArrCountChanged(bool changed) { m_arrCountChanged = changed; }
    // The lowest 1-based array row changed by an insertion or deletion since the last reply (0: none).
    int syncFromRow() const { return m_syncFromRow; }
    void setSyncFromRow(int row) { m_syncFromRow = row; }

    // Events queued on the form while an inner statement runs; given back when it ends.
    QList<Fgl::Event> &savedEvents() { return m_savedEvents; }

Q_SIGNALS:
    // Declared for the form's connection; the context itself raises nothing.
    void fieldEvent(Fgl::Event event);

public Q_SLOTS:
    void screenRecordRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void screenRecordColumnChanged(const QModelIndex &current, const QModelIndex &previous);
    // A push button that sends this becomes the last focus.
    void focusChanged();

private:
    QList<QObject *> tables() const;
    bool contains(const QObject *object) const;

    int m_type = None;
    QList<QPointer<QObject>> m_fields;
    QHash<QString, int> m_options;
    QPointer<QObject> m_lastFocus;
    bool m_arrCountChanged = false;
    int m_syncFromRow = 0;
    QList<Fgl::Event> m_savedEvents;
    // Declared last: the fields get their rules back when the context ends.
    FreeTextFields m_freeTextFields;
};
