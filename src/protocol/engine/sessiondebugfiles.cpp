#include "protocol/engine/sessiondebugfiles.h"

namespace {

// Whether the option is among the arguments; fileName gets the argument after it or the default.
bool findOption(const QStringList &arguments, const char *option, const char *defaultFile, QString &fileName)
{
    const qsizetype index = arguments.indexOf(QLatin1String(option));
    if (index < 0) {
        return false;
    }
    fileName = index + 1 < arguments.size() ? arguments.at(index + 1) : QString::fromLatin1(defaultFile);
    return true;
}

} // namespace

SessionDebugFiles SessionDebugFiles::fromArguments(const QStringList &arguments)
{
    SessionDebugFiles files;
    files.copyEnvelopes = findOption(arguments, copyOption, defaultCopyFile, files.copyFileName);
    files.replayInput = findOption(arguments, replayOption, defaultReplayFile, files.replayFileName);
    return files;
}
