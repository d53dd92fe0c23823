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
// Verified only when the chain is good and the common name of the signer's certificate (extracted with
// "osslsigncode extract-signature") equals publisher exactly; an empty publisher rejects every file. A
// file that cannot be opened is Unreadable; no signature or a digest mismatch is Damaged; another signer,
// a signer certificate without a common name, or a chain error is NotTrusted.
SignatureCheck checkInstallerSignature(const QString &path, const QString &publisher, const QString &trustFile);

// The common-name attribute of the subject of the one signer's certificate of a PKCS#7 signature (PEM);
// empty when there is no such attribute, more than one, or no single signer. Other attributes that merely
// hold "CN=" in their value do not count.
QString signerCommonName(const QByteArray &signaturePem);

// Classifies the verifier's exit status and output, and the signer's common name against publisher
// (exposed for the tables of cases).
SignatureCheckResult classifySignature(int exitStatus, const QByteArray &output, const QString &signerName,
                                       const QString &publisher);

// The lower-case hexadecimal SHA-256 of a file; empty when it cannot be read.
QString fileSha256(const QString &path);

} // namespace NYX
