#include "assist/autocomplete/autocompletemanager.h"

#include "screen/screenhandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineEdit>
#include <QPointer>

namespace {

// The binding of one field, a child of the field so that it goes with it.
class AutocompleteBinding : public QObject
{
public:
    AutocompleteBinding(QLineEdit *field, const QString &request, ScreenHandler *screenHandler)
        : QObject(field)
        , request(request)
        , screenHandler(screenHandler)
    {
        setObjectName(QStringLiteral("autocompleteBinding"));
    }

    const QString request;
    const QPointer<ScreenHandler> screenHandler;
};

AutocompleteBinding *bindingOf(const QLineEdit *field)
{
    if (!field)
        return nullptr;
    for (QObject *child : field->children()) {
        if (auto *binding = dynamic_cast<AutocompleteBinding *>(child))
            return binding;
    }
    return nullptr;
}

} // namespace

AutocompleteManager *AutocompleteManager::instance()
{
    // Lives as long as the application; the process ends without running static destructors.
    static AutocompleteManager *manager = new AutocompleteManager(QCoreApplication::instance());
    return manager;
}

void AutocompleteManager::enableAutocomplete(QLineEdit *field, const QString &request,
                                             ScreenHandler *screenHandler)
{
    if (!field || request.isEmpty() || !screenHandler)
        return;
    if (bindingOf(field)) {
        qDebug() << "AutocompleteManager: Autocomplete already enabled for this field";
        return;
    }
    new AutocompleteBinding(field, request, screenHandler);
}

bool AutocompleteManager::isEnabledFor(const QLineEdit *field)
{
    return bindingOf(field) != nullptr;
}

QString AutocompleteManager::requestFor(const QLineEdit *field)
{
    const AutocompleteBinding *binding = bindingOf(field);
    return binding ? binding->request : QString();
}
