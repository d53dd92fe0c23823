#pragma once

#include <QString>

// What the report frontcalls need of the report engine. The engine implements this interface and is
// registered with ReportEngineLink::set at start-up; the protocol layer reaches it only through
// ReportEngineLink. Both calls run to their end on the calling thread (a protocol worker).
class IReportEngine
{
public:
    virtual ~IReportEngine() = default;

    // Fills the template (a file of folder) with the data file of folder and writes the document into
    // folder under outputName. The names are file names without folders. True when the output was written.
    virtual bool generate(const QString &folder, const QString &templateName, const QString &dataName,
                          const QString &outputName) = 0;

    // Writes the template info file infoName into folder for the template documentName of folder. True when
    // the template was unpacked and the info file written.
    virtual bool checkTemplate(const QString &folder, const QString &documentName,
                               const QString &infoName) = 0;
};

// The process-wide link to the report engine. Callable from any thread.
class ReportEngineLink
{
public:
    // Registers the engine; null unregisters it.
    static void set(IReportEngine *engine);
    static IReportEngine *get();

    ReportEngineLink() = delete;
};
