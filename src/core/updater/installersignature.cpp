#include "core/updater/installersignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>

namespace NYX {

namespace {

constexpr int kVerifierTimeoutMs = 60000;
const QLatin1String kVerifier("osslsigncode");

// The common name of "Signer #0" in the block "Signer's certificate:".
QString firstSignerCommonName(const QString &output)
{
    const qsizetype block = output.indexOf(QLatin1String("Signer's certificate:"));
    if (block < 0)
        return {};
    const qsizetype signer = output.indexOf(QLatin1String("Signer #0"), block);
    if (signer < 0)
        return {};
    static const QRegularExpression subject(QStringLiteral("Subject:[^\\n]*?CN\\s*=\\s*([^,/\\n]+)"));
    const QRegularExpressionMatch match = subject.match(output, signer);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

SignatureCheckResult classifySignatureOutput(int exitStatus, const QByteArray &output, const QString &publisher)
{
    const QString text = QString::fromUtf8(output);
    if (text.contains(QLatin1String("No signature found")) || text.contains(QLatin1String("MISMATCH")))
        return SignatureCheckResult::Damaged;
    if (exitStatus != 0 || publisher.trimmed().isEmpty())
        return SignatureCheckResult::NotTrusted;
    return firstSignerCommonName(text) == publisher.trimmed() ? SignatureCheckResult::Verified
                                                              : SignatureCheckResult::NotTrusted;
}

SignatureCheck checkInstallerSignature(const QString &path, const QString &publisher, const QString &trustFile)
{
    SignatureCheck check;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.lastError = quint32(errno);
        return check;
    }
    file.close();

    QProcess verifier;
    verifier.setProcessChannelMode(QProcess::MergedChannels);
    verifier.start(kVerifier, {QStringLiteral("verify"), QStringLiteral("-in"), path, QStringLiteral("-CAfile"), trustFile});
    if (!verifier.waitForStarted()) {
        check.lastError = ENOENT;
        check.verifierStatus = quint32(-1);
        check.result = SignatureCheckResult::NotTrusted;
        return check;
    }
    if (!verifier.waitForFinished(kVerifierTimeoutMs)) {
        verifier.kill();
        verifier.waitForFinished();
    }
    const int status = verifier.exitStatus() == QProcess::NormalExit ? verifier.exitCode() : -1;
    check.verifierStatus = quint32(status);
    check.result = classifySignatureOutput(status, verifier.readAll(), publisher);
    return check;
}

QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace NYX
