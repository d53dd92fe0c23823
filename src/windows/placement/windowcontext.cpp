/*
 * Merges a window command's values into a copy of the stored context. It writes no log itself but
 * returns the lines beside the new context, so a call has no effect until the caller uses the
 * result.
 */
#include "windows/placement/windowcontext.h"

#include <QStringList>

namespace NYX {

namespace {

constexpr qsizetype kMinContextWordsWithDatabase = 3;
const char *const kDamagedNumberMarks[] = {"0.000000", "E-310", "E+0"};

} // namespace

WindowContextUpdate updateWindowContext(const WindowContext &current, const QString &moduleContext,
                                        const QString &contextType, const QString &companyId)
{
    WindowContextUpdate update{current, {}};
    WindowContext &context = update.context;
    if (!moduleContext.isEmpty()) {
        const QByteArray utf8 = moduleContext.toUtf8();
        update.stderrLines.append(
            QStringLiteral(">>> setWindowContext: moduleContext='%1' (len=%2, bytes=%3)\n")
                .arg(moduleContext)
                .arg(moduleContext.size())
                .arg(utf8.size())
                .toUtf8());
        // The break keeps it to one warning even when several marks occur, as in "0.000000E-310".
        for (const char *mark : kDamagedNumberMarks) {
            if (moduleContext.contains(QLatin1String(mark))) {
                update.stderrLines.append(
                    QByteArrayLiteral(">>> setWindowContext: WARNING - corrupted moduleContext detected!\n"));
                break;
            }
        }
        context.moduleContext = moduleContext;
    }
    if (!contextType.isEmpty())
        context.contextType = contextType;
    if (!companyId.isEmpty())
        context.companyId = companyId;
    // A stored name blocks the extraction, so the first database found stays when a later command
    // brings another module context.
    if (!moduleContext.isEmpty() && context.databaseName.isEmpty()) {
        const QStringList words = moduleContext.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= kMinContextWordsWithDatabase) {
            // Runs of blanks count as one separator: "a b  db x" has four words and gives "db",
            // while "db x" is too short and leaves the name empty.
            context.databaseName = words.at(words.size() - 2);
            update.stderrLines.append(QStringLiteral(">>> setWindowContext: extracted databaseName='%1'\n")
                                          .arg(context.databaseName)
                                          .toUtf8());
        }
    }
    return update;
}

} // namespace NYX
