#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class FrontcallCall;

// The functions of the module "INTERNAL" by name (compared exactly, letter case included).
class FrontcallRegistry
{
public:
    using Function = std::function<void(FrontcallCall &call)>;

    // Registers the function under the name; a later registration of the same name replaces it.
    void add(const QString &name, Function function);

    // The function of that name, or null.
    const Function *find(const QString &name) const;

    QStringList names() const;

private:
    QHash<QString, Function> m_functions;
};
