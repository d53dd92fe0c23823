/*
 * Holds the registered engine in one atomic pointer, so threads can read it without a lock.
 */
#include "protocol/seams/reportenginelink.h"

#include <atomic>

namespace {
std::atomic<IReportEngine *> registeredEngine{nullptr};
}

void ReportEngineLink::set(IReportEngine *engine)
{
    registeredEngine.store(engine);
}

IReportEngine *ReportEngineLink::get()
{
    return registeredEngine.load();
}
