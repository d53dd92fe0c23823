#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class AutocompletePopup;
class QLineEdit;
class AssistController;

// Field autocompletion of the forms: the layout wiring of a form hands every line-edit field that names a
// table to the single instance, which gives the field its own popup. A chosen record puts its id and text
// on the field ("autocomplete_selected_id", "autocomplete_selected_display") and ends the field's editing,
// so the form checks it. A popup goes with its field. GUI thread.
class AutocompleteManager : public QObject
{
    Q_OBJECT

public:
    static AutocompleteManager *instance();

    // Gives the field a popup for the table; a warning without field, table name or screen controller, a
    // debug line when the field has one already.
    void enableAutocomplete(QLineEdit *field, const QString &tableName, AssistController *screenHandler);

    // The field's popup, or null.
    AutocompletePopup *popupFor(const QObject *field) const;
    // The field has a popup.
    static bool isEnabledFor(const QLineEdit *field);
    // The table name of the field's popup, empty without one.
    static QString requestFor(const QLineEdit *field);

private:
    AutocompleteManager() = default;
    ~AutocompleteManager() override;

    QHash<const QObject *, AutocompletePopup *> m_popups;
};
