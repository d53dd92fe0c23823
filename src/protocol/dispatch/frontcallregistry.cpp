/*
 * Keeps the functions in a hash keyed by name, filled by the families and searched for each
 * INTERNAL frontcall.
 */
#include "protocol/dispatch/frontcallregistry.h"

void FrontcallRegistry::add(const QString &name, Function function)
{
    m_functions.insert(name, std::move(function));
}

const FrontcallRegistry::Function *FrontcallRegistry::find(const QString &name) const
{
    const auto found = m_functions.constFind(name);
    // Points into the hash, so the result must not be kept across a later add.
    return found == m_functions.constEnd() ? nullptr : &found.value();
}

QStringList FrontcallRegistry::names() const
{
    return m_functions.keys();
}
