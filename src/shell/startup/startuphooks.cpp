#include "shell/startup/startuphooks.h"

#include "core/log/diagnosticlog.h"
#include "core/update/versionsxml.h"
#include "dashboard/settings/dashboardsettings.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QSettings>

#include <cstdio>

namespace NYX::StartupHooks {

namespace {

constexpr int kSha256HexLength = 64;
const QLatin1StringView kMdiKey("ui/mdiEnabled");

// One manifest line "<sha256><separator><name>"; false for lines that name no file.
bool parseManifestLine(const QByteArray &raw, QString &hash, QString &name)
{
    QByteArray line = raw;
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty() || line.startsWith('#'))
        return false;
    qsizetype separator = line.indexOf("  ");
    if (separator < 0)
        separator = line.indexOf(" *");
    if (separator < 0)
        separator = line.indexOf(' ');
    if (separator < 0)
        return false;
    hash = QString::fromLatin1(line.left(separator)).trimmed();
    name = QString::fromUtf8(line.mid(separator + 1)).trimmed();
    if (name.startsWith(QLatin1Char('*')))
        name.remove(0, 1);
    return hash.size() == kSha256HexLength && !name.isEmpty();
}

} // namespace

InstallationCheck verifyInstallation()
{
    InstallationCheck result;
    const QString folder = installationDir();
    const QString manifestPath = folder + QStringLiteral("/manifest.sha256");
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("manifest.sha256 not found: %1").arg(manifestPath);
        writeDiagnosticLog(QStringLiteral("verify.log"), QStringLiteral("RUN error=%1").arg(result.error));
        return result;
    }
    while (!manifest.atEnd()) {
        QByteArray line = manifest.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        QString hash;
        QString name;
        if (!parseManifestLine(line, hash, name))
            continue;
        ++result.filesChecked;
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.exists()) {
            result.missing << name;
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            result.mismatched << name + QStringLiteral(" (read-error)");
            continue;
        }
        QCryptographicHash digest(QCryptographicHash::Sha256);
        if (!digest.addData(&file)) {
            result.mismatched << name + QStringLiteral(" (hash-error)");
            continue;
        }
        if (QString::fromLatin1(digest.result().toHex()).compare(hash, Qt::CaseInsensitive) != 0)
            result.mismatched << name;
    }
    writeDiagnosticLog(QStringLiteral("verify.log"),
                       QStringLiteral("RUN files=%1 missing=%2 mismatched=%3 result=%4")
                           .arg(result.filesChecked)
                           .arg(result.missing.size())
                           .arg(result.mismatched.size())
                           .arg(result.intact() ? QStringLiteral("OK") : QStringLiteral("FAIL")));
    for (const QString &name : std::as_const(result.missing))
        writeDiagnosticLog(QStringLiteral("verify.log"), QStringLiteral("  missing:    ") + name);
    for (const QString &entry : std::as_const(result.mismatched))
        writeDiagnosticLog(QStringLiteral("verify.log"), QStringLiteral("  mismatched: ") + entry);
    return result;
}

InstallationCheck printVerifyReport()
{
    const InstallationCheck result = verifyInstallation();
    if (!result.error.isEmpty()) {
        std::printf("Verify installation: ERROR - %s\n", result.error.toLocal8Bit().constData());
    } else if (!result.intact()) {
        std::printf("Verify installation: FAILED - %d missing, %d modified (out of %d checked)\n",
                    int(result.missing.size()), int(result.mismatched.size()), result.filesChecked);
        for (const QString &name : result.missing)
            std::printf("  missing:    %s\n", name.toLocal8Bit().constData());
        for (const QString &entry : result.mismatched)
            std::printf("  mismatched: %s\n", entry.toLocal8Bit().constData());
    } else {
        std::printf("Verify installation: OK (%d files)\n", result.filesChecked);
    }
    std::fflush(stdout);
    return result;
}

void migrateDashboardSettings()
{
    DashboardSettings::migrate();
}

void checkHelpChatStatus()
{
    // No help chat is reachable before a login; its client queries the status itself once it exists.
}

void applyMdiFirstRunDefault()
{
    QSettings settings;
    if (settings.contains(kMdiKey)) {
        qDebug() << "NYX5 MDI mode from settings:" << settings.value(kMdiKey).toBool();
        return;
    }
    settings.setValue(kMdiKey, true);
    settings.sync();
    qDebug() << "NYX5 MDI mode enabled (first-run default)";
}

} // namespace NYX::StartupHooks
