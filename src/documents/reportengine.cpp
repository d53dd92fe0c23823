/*
 * Runs each report job and each template check on an object built for that one call, so
 * ReportEngine itself keeps no state between calls. installDocumentServices() hands one engine and
 * one chart renderer to the links; calling it again registers the same two objects.
 */
#include "documents/reportengine.h"

#include "documents/diagram/chartdiagramrenderer.h"
#include "documents/report/documentinfo.h"
#include "documents/report/reportgenerator.h"

bool ReportEngine::generate(const QString &folder, const QString &templateName, const QString &dataName,
                            const QString &outputName)
{
    ReportGenerator generator(folder, templateName, dataName, outputName);
    return generator.generate();
}

bool ReportEngine::checkTemplate(const QString &folder, const QString &documentName, const QString &infoName)
{
    DocumentInfo info(folder, documentName, infoName);
    return info.analyze();
}

namespace NYX {

void installDocumentServices()
{
    // Both live to the end of the process, which never runs static destructors.
    static ReportEngine engine;
    static ChartDiagramRenderer renderer;
    ReportEngineLink::set(&engine);
    DiagramRendererLink::set(&renderer);
}

} // namespace NYX
