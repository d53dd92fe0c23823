/*
 * Lists the existing files a name may stand for, keeping those in the exchange folder or picked by
 * the user.
 */
#include "protocol/dispatch/sendablefile.h"

#include "core/files/pickedfiles.h"
#include "protocol/dispatch/exchangefolder.h"

#include <QFileInfo>

#include <cstdio>

QStringList SendableFile::candidates(const QString &name, const char *label)
{
    QStringList result;
    if (name.isEmpty()) {
        return result;
    }
    // Results keep this order, the name as given first. Nothing removes duplicates, so one file
    // can appear more than once.
    const QString tried[] = {name, ExchangeFolder::filePath(name),
                             ExchangeFolder::filePath(ExchangeFolder::safeFileName(name))};
    for (const QString &candidate : tried) {
        if (!QFileInfo(candidate).isFile()) {
            continue;
        }
        if (!ExchangeFolder::contains(candidate) && !NYX::isPickedFile(candidate)) {
            std::fprintf(stderr, ">>> %s: '%s' is neither in the exchange folder nor picked - not sent\n",
                         label, candidate.toUtf8().constData());
            // A refused candidate does not end the search; the remaining forms are still tried.
            continue;
        }
        result.append(candidate);
    }
    return result;
}
