#pragma once

#include "protocol/seams/reportenginelink.h"

// The report engine as the report frontcalls reach it: a report job per call, the template check.
class ReportEngine : public IReportEngine
{
public:
    bool generate(const QString &folder, const QString &templateName, const QString &dataName,
                  const QString &outputName) override;
    bool checkTemplate(const QString &folder, const QString &documentName, const QString &infoName) override;
};

namespace NYX {

// Registers the report engine and the diagram renderer (start-up, GUI thread).
void installDocumentServices();

} // namespace NYX
