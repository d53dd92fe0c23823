/*
 * Holds one process-wide renderer pointer, which set() stores and render() calls on the caller's
 * thread; the renderer is not owned here.
 */
#include "documents/report/reportdiagram.h"

#include "documents/report/logger.h"

#include <atomic>

namespace {
std::atomic<IDiagramRenderer *> registeredRenderer{nullptr};
}

void DiagramRendererLink::set(IDiagramRenderer *renderer)
{
    registeredRenderer.store(renderer);
}

IDiagramRenderer *DiagramRendererLink::get()
{
    return registeredRenderer.load();
}

bool DiagramRendererLink::render(const ReportDiagram &diagram, const QString &documentFolder,
                                 const QString &pictureName)
{
    // Fetched once, so the null check and the call use the same pointer even if set() runs
    // meanwhile.
    IDiagramRenderer *renderer = get();
    if (!renderer) {
        Logger::instance()->log(Logger::failure,
                                QStringLiteral("No diagram renderer: the diagram stays text."));
        return false;
    }
    return renderer->render(diagram, documentFolder, pictureName);
}
