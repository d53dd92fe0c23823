#pragma once

#include <QString>

class QWidget;

namespace NYX {

struct VerifyResult;

// The About window of the login panel: the client's name and release, the versions the running session
// reports, the outcome of the last installation check and a button that runs the check again.
namespace AboutBox {

inline constexpr char buildDate[] = "2026-12-03";
inline constexpr int listedFilesLimit = 20;

// Builds and shows a new window (a top-level one without parent); does not block.
QWidget *open(QWidget *parent = nullptr);

// The text of the installation report; *warning tells whether the box warns.
QString installationReportText(const VerifyResult &result, bool *warning = nullptr);

// Runs the installation check and shows its report in a modal box.
void verifyInstallationReport(QWidget *parent);

} // namespace AboutBox

} // namespace NYX
