#pragma once

#include <QString>

class QWidget;

// The support report of the Help menu: client, Qt and system versions and the output of the Qt
// diagnostics tool, written to the client's private temporary folder and saved where the user chooses.
// GUI thread; blocks while the tool runs (at most diagnosticsTimeoutMs).
class SupportReport
{
public:
    static constexpr int diagnosticsTimeoutMs = 10000;
    static constexpr char reportFileName[] = "qtdiag_output.log";
    static constexpr char suggestedFileName[] = "nyx-support-infos.log";
    static constexpr char purposeKey[] = "supportinfo";

    // The Qt diagnostics program: "qtdiag" on the search path, else the one in Qt's own program folder;
    // empty when there is none.
    static QString diagnosticsProgram();

    // Runs the diagnostics tool and returns the whole report text.
    static QString collect();

    // The path of the report in the private temporary folder.
    static QString temporaryReportPath();

    // Writes the report to the temporary folder, asks for the target file and replaces it with the
    // report. Failures are shown in a message box with parent as its parent.
    static void collectAndSave(QWidget *parent);

    SupportReport() = delete;
};
