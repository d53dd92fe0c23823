#pragma once

#include <QString>
#include <QStringList>

// The debug-file options of a session accepted by the local listener: "-d" appends every received
// envelope to a copy file ("debug.out" unless a file name follows), "-r" makes the protocol handler read
// its input from a replay file ("debug.in" unless a file name follows). The argument after the option is
// taken as its file name unchanged, even when it is another option.
struct SessionDebugFiles
{
    static constexpr char copyOption[] = "-d";
    static constexpr char replayOption[] = "-r";
    static constexpr char defaultCopyFile[] = "debug.out";
    static constexpr char defaultReplayFile[] = "debug.in";

    bool copyEnvelopes = false;
    QString copyFileName;
    bool replayInput = false;
    QString replayFileName;

    static SessionDebugFiles fromArguments(const QStringList &arguments);
};
