/*
 * Sorts damaged files into critical and harmless, writes the text of a damage report and finds the
 * installed version. The functions are independent of each other and keep no state; a caller
 * brings their results together, for example by putting the version into the ReportFacts.
 */
#include "core/updater/postupdatecheck.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace NYX::PostUpdateCheck {

bool isCriticalEntry(const QString &entry)
{
    // A program counts by the end of the entry as it stands, so one that merely could not be read (held
    // by a scanner, say) is no damage; a library counts wherever its name appears, suffix or not.
    const QString text = entry.toLower();
    QString name = text;
    // Stripped from name alone, while text keeps the suffix for the tests of programs. "app.exe
    // (read-error)" is thus not critical, but "libx.so (hash-error)" is, because name ends in
    // ".so".
    for (const QLatin1String suffix : {QLatin1String(" (read-error)"), QLatin1String(" (hash-error)")}) {
        if (name.endsWith(suffix))
            name.chop(suffix.size());
    }
    // Accepts "libx.so" and "libx.so.1" but not "notes.sound". The pattern is lower case because
    // the entry was lower-cased before.
    static const QRegularExpression sharedObject(QStringLiteral("\\.so(\\.|$)"));
    const QString fileName = QFileInfo(text).fileName();
    return text.endsWith(QLatin1String(".exe")) || text.contains(QLatin1String(".dll")) ||
           sharedObject.match(name).hasMatch() || fileName == QLatin1String("nyx5") ||
           fileName == QLatin1String("update");
}

bool isCritical(const QStringList &missing, const QStringList &mismatched)
{
    for (const QStringList *list : {&missing, &mismatched}) {
        for (const QString &entry : *list) {
            if (isCriticalEntry(entry))
                return true;
        }
    }
    return false;
}

QString damageReport(const ReportFacts &facts)
{
    QString report = QStringLiteral("client : %1\n").arg(facts.version.isEmpty() ? QStringLiteral("(unknown)") : facts.version);
    report += QStringLiteral("files  : checked=%1 missing=%2 mismatched=%3\n")
                  .arg(facts.filesChecked)
                  .arg(facts.missing.size())
                  .arg(facts.mismatched.size());
    // Missing files come first, so mismatched ones are the first to fall out of a long list. With
    // 20 missing and 7 mismatched, 25 lines are written, followed by "+2 more".
    const QStringList bad = facts.missing + facts.mismatched;
    for (qsizetype i = 0; i < qMin<qsizetype>(bad.size(), reportedEntries); ++i)
        report += QStringLiteral("  bad  : %1\n").arg(bad.at(i));
    if (bad.size() > reportedEntries)
        report += QStringLiteral("  ...  : +%1 more\n").arg(bad.size() - reportedEntries);
    report += QStringLiteral("instdir: %1\nfreemb : %2\nelevated: %3\nos     : %4\n")
                  .arg(facts.installationFolder)
                  .arg(facts.freeMegabytes)
                  .arg(facts.elevated, facts.operatingSystem);
    return report;
}

QString installedVersion(const QString &installationFolder)
{
    QFile file(installationFolder + QStringLiteral("/versions.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Searches the plain text instead of parsing XML, so the element is found at any depth and
    // even in a file that is not well formed. It needs at least one character of content; an empty
    // element is passed over.
    static const QRegularExpression version(QStringLiteral("<NYX_VERSION>([^<]+)</NYX_VERSION>"));
    const QRegularExpressionMatch match = version.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace NYX::PostUpdateCheck
