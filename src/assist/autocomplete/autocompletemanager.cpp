/*
 * Gives line edits their own suggestion popup and keeps the pairs in a hash keyed by the field's
 * address. The popup is attached first, then its itemSelected is wired to put the chosen record on
 * the field, and the field's destruction takes the entry out again. The static queries go through
 * the same single instance.
 */
#include "assist/autocomplete/autocompletemanager.h"

#include "assist/assistcontroller.h"
#include "assist/autocomplete/autocompletepopup.h"
#include "assist/overlay/guithreadobject.h"

#include <QDebug>
#include <QLineEdit>
#include <QPointer>

AutocompleteManager *AutocompleteManager::instance()
{
    // Lives as long as the application; the process ends without running static destructors.
    static AutocompleteManager *manager = [] {
        // Queued connections need the type registered to copy an AutocompleteItem.
        qRegisterMetaType<AutocompleteItem>();
        return onGuiThread(new AutocompleteManager);
    }();
    return manager;
}

AutocompleteManager::~AutocompleteManager()
{
    // The popups are created without a parent, so the hash owns them.
    qDeleteAll(m_popups);
}

void AutocompleteManager::enableAutocomplete(QLineEdit *field, const QString &tableName,
                                             AssistController *screenHandler)
{
    if (!field || tableName.isEmpty() || !screenHandler) {
        qWarning() << "AutocompleteManager: Invalid parameters for enableAutocomplete";
        return;
    }
    if (m_popups.contains(field)) {
        qDebug() << "AutocompleteManager: Autocomplete already enabled for this field";
        return;
    }
    auto *popup = new AutocompletePopup;
    popup->attachToField(field, tableName, screenHandler);
    QPointer<QLineEdit> guard(field);
    connect(popup, &AutocompletePopup::itemSelected, field, [guard](const AutocompleteItem &item) {
        if (!guard)
            return;
        // Both properties are set before editingFinished, so a slot that checks the field can
        // already read the chosen id.
        guard->setProperty("autocomplete_selected_id", item.id);
        guard->setProperty("autocomplete_selected_display", item.display);
        // The form checks the field as if the user had left it.
        Q_EMIT guard->editingFinished();
    });
    m_popups.insert(field, popup);
    connect(field, &QObject::destroyed, this, [this, field] {
        // The address serves only as a key here. The entry goes at once, so a new field at the
        // same address can get a popup.
        if (AutocompletePopup *gone = m_popups.take(field)) {
            gone->detachFromField();
            gone->deleteLater();
        }
    });
    qDebug() << "AutocompleteManager: Enabled autocomplete for" << tableName;
}

AutocompletePopup *AutocompleteManager::popupFor(const QObject *field) const
{
    return m_popups.value(field);
}

bool AutocompleteManager::isEnabledFor(const QLineEdit *field)
{
    return field && instance()->popupFor(field);
}

QString AutocompleteManager::requestFor(const QLineEdit *field)
{
    const AutocompletePopup *popup = field ? instance()->popupFor(field) : nullptr;
    return popup ? popup->tableName() : QString();
}
