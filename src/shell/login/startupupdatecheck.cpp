/*
 * Keeps two replaceable hooks in function-local statics and falls back to harmless behaviour when
 * one is empty: the default check reports that there is no update, and the legacy step does
 * nothing.
 */
#include "shell/login/startupupdatecheck.h"

namespace {

StartupUpdateCheck::Factory &installedFactory()
{
    static StartupUpdateCheck::Factory factory;
    return factory;
}

std::function<void()> &legacyUpdate()
{
    static std::function<void()> step;
    return step;
}

} // namespace

StartupUpdateCheck::StartupUpdateCheck(bool interactive, QObject *parent)
    : QObject(parent)
    , m_interactive(interactive)
{
}

StartupUpdateCheck *StartupUpdateCheck::create(bool interactive)
{
    if (const Factory &factory = installedFactory())
        return factory(interactive);
    return new StartupUpdateCheck(interactive);
}

void StartupUpdateCheck::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

void StartupUpdateCheck::searchForUpdate()
{
    // The signal goes out from inside this call, so a receiver has to be connected before
    // searchForUpdate is started or it misses the result.
    Q_EMIT checkFinished(false);
}

void StartupUpdateCheck::runLegacyUpdate()
{
    if (const std::function<void()> &step = legacyUpdate())
        step();
}

void StartupUpdateCheck::setLegacyUpdate(std::function<void()> step)
{
    legacyUpdate() = std::move(step);
}
