#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The remote-support tool (RustDesk) of the Help menu: ends a running one, points its configuration at
// the maker's server (deployment settings "remoteSupportServer" and "remoteSupportKey"), and starts it,
// or offers the tool's download page ("remoteSupportDownloadUrl") when it is not installed. GUI thread.
class RemoteSupportTool
{
public:
    static constexpr char programName[] = "rustdesk";
    static constexpr int stopGraceMs = 3000;

    // The places the tool's program is looked for, in order: the folder "Fernwartung" beside the
    // installation folder (local setting "nyxInstallDir"), then the search path. Unknown places are left out.
    static QStringList candidatePrograms();

    // Ends the user's running tool, so that it reads its new configuration when it starts again.
    static void stopRemoteSupportTool();

    // The whole operation; parent is the parent of its message boxes.
    static void open(QWidget *parent);

    RemoteSupportTool() = delete;
};
