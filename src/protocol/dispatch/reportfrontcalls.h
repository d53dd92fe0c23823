#pragma once

#include "protocol/dispatch/frontcallfamily.h"

#include <QStringList>

// The report frontcalls, served on the protocol worker until the engine has finished:
// "ui.nyx.repgen" fills a template of the exchange folder with a data file and writes the document there
// under the output's file name: "0","0" when it was written, "-1","0" when the job failed, "500","0" for a
// template that is no .ods or .odt, "0" alone when the template is not there. "ui.nyx.checkodffile" writes
// the template info file of a template: "1", or "0" when the template is missing or cannot be checked.
class ReportFrontcalls : public FrontcallFamily
{
public:
    void registerFunctions(FrontcallRegistry &registry) override;

    // The answers, for the parameters as the program sent them.
    static QStringList repgen(const QString &templatePath, const QString &dataPath,
                              const QString &outputPath);
    static QStringList checkOdfFile(const QString &documentPath, const QString &infoPath);
};
