#pragma once

#include "documents/report/reportdiagram.h"

// Draws report diagrams with a Chart on the GUI thread. The report job waits for the picture at most
// waitMs; a call the job no longer waits for draws nothing.
class ChartDiagramRenderer : public IDiagramRenderer
{
public:
    static constexpr int waitMs = 30000;

    bool render(const ReportDiagram &diagram, const QString &documentFolder, const QString &pictureName) override;
};
