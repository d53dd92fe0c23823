/*
 * Remembers record lookups between open() and close(), and passes them straight through at other
 * times.
 */
#include "screen/arrays/recorddelegatecache.h"

#include "screen/arrays/arrayfieldlookup.h"

void RecordDelegateCache::open()
{
    m_open = true;
    m_form = nullptr;
    m_delegates.clear();
}

void RecordDelegateCache::close()
{
    m_open = false;
    m_form = nullptr;
    m_delegates.clear();
}

QList<LineEditDelegate *> RecordDelegateCache::recordDelegates(const FglForm *form, const QString &name)
{
    if (!m_open)
        return ArrayFieldLookup::recordDelegates(form, name);
    // The delegates belong to one form's widgets, so another form empties the cache.
    if (form != m_form) {
        m_form = form;
        m_delegates.clear();
    }
    const auto known = m_delegates.constFind(name);
    if (known != m_delegates.constEnd())
        return *known;
    // An empty result is stored too, so an unknown name is searched only once.
    const QList<LineEditDelegate *> delegates = ArrayFieldLookup::recordDelegates(form, name);
    m_delegates.insert(name, delegates);
    return delegates;
}
