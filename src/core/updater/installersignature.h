#pragma once

#include <QByteArray>
#include <QString>

namespace NYX {

// The outcome of checking a downloaded setup program; the numbers are written to the patch log.
enum class SignatureCheckResult { Verified = 0, Damaged = 1, NotTrusted = 2, Unreadable = 3 };

struct SignatureCheck
{
    SignatureCheckResult result = SignatureCheckResult::Unreadable;
    quint32 verifierStatus = 0; // exit status of the verifier
    quint32 lastError = 0;      // errno of opening the file or starting the verifier
};

// Checks the Authenticode signature of path with "osslsigncode verify" against the CA bundle trustFile.
// Verified only when the chain is good and the signer's common name equals publisher; an empty publisher
// rejects every file. A file that cannot be opened is Unreadable; no signature or a digest mismatch is
// Damaged; another signer or a chain error is NotTrusted.
SignatureCheck checkInstallerSignature(const QString &path, const QString &publisher, const QString &trustFile);

// Classifies the verifier's exit status and output (exposed for the tables of cases).
SignatureCheckResult classifySignatureOutput(int exitStatus, const QByteArray &output, const QString &publisher);

// The lower-case hexadecimal SHA-256 of a file; empty when it cannot be read.
QString fileSha256(const QString &path);

} // namespace NYX
