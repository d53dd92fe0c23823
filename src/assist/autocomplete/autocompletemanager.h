#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class ScreenHandler;

// Field autocompletion of the forms: the layout wiring of a form hands every line-edit field that names
// an autocompletion request to the single instance. A field keeps its binding (the request text and the
// screen controller that asks the server) as long as it lives; the completion popup itself is opened by
// the binding's owner once completions are offered. GUI thread.
class AutocompleteManager : public QObject
{
    Q_OBJECT

public:
    static AutocompleteManager *instance();

    // Binds the field to the request; nothing without a field, a request text or a screen controller,
    // and nothing but a debug line when the field is bound already.
    void enableAutocomplete(QLineEdit *field, const QString &request, ScreenHandler *screenHandler);

    // The field has a binding.
    static bool isEnabledFor(const QLineEdit *field);
    // The request text of the field's binding, empty without one.
    static QString requestFor(const QLineEdit *field);

private:
    using QObject::QObject;
};
