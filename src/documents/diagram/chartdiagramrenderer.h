#pragma once

#include "documents/report/reportdiagram.h"

// Draws report diagrams with a Chart on the GUI thread. The report job waits for the picture at most
// waitMs; a call the job no longer waits for draws nothing.
class ChartDiagramRenderer : public IDiagramRenderer
{
public:
    static constexpr int defaultWaitMs = 30000;

    explicit ChartDiagramRenderer(int waitMs = defaultWaitMs)
        : m_waitMs(waitMs)
    {
    }

    bool render(const ReportDiagram &diagram, const QString &documentFolder,
                const QString &pictureName) override;

private:
    int m_waitMs;
};
