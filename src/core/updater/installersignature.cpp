/*
 * Judges a downloaded setup program by running an external verifier and then comparing the
 * signer's name with the expected publisher. checkInstallerSignature runs the tool, has the
 * signature extracted to a temporary PEM file once the chain is good, reads the name from the
 * certificate with OpenSSL, and leaves the verdict to classifySignature. Failures along the way
 * end in an empty name or a non-zero status, and neither can become Verified. fileSha256 stands
 * apart from this path.
 */
#include "core/updater/installersignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cerrno>
#include <memory>

namespace NYX {

namespace {

// Applies to each run of the tool separately, so a check that verifies and then extracts can take
// about twice as long.
constexpr int kVerifierTimeoutMs = 60000;
const QLatin1String kVerifier("osslsigncode");

// The verifier's verdict on the file and its chain; the signer's name is read from its certificate.
SignatureCheckResult classifyVerifierOutput(int exitStatus, const QString &text)
{
    // The text is searched before the exit status is looked at, so these messages mean Damaged
    // whatever status comes with them.
    if (text.contains(QLatin1String("No signature found")) || text.contains(QLatin1String("MISMATCH")))
        return SignatureCheckResult::Damaged;
    return exitStatus == 0 ? SignatureCheckResult::Verified : SignatureCheckResult::NotTrusted;
}

struct Pkcs7Deleter
{
    void operator()(PKCS7 *p7) const { PKCS7_free(p7); }
};
struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct CertificateStackDeleter
{
    // The certificates belong to the signature; only the stack is freed.
    void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};

// The signature as osslsigncode extracts it (PEM); empty when it cannot be had.
QByteArray extractSignature(const QString &path)
{
    // The folder and the PEM file in it are deleted when this object goes out of scope, so the
    // content has to be read before returning.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString out = folder.filePath(QStringLiteral("signature.pem"));
    QProcess extractor;
    extractor.setProcessChannelMode(QProcess::MergedChannels);
    // Arguments are passed as a list without a shell, so a path with spaces needs no quoting.
    extractor.start(kVerifier, {QStringLiteral("extract-signature"), QStringLiteral("-pem"),
                                QStringLiteral("-in"), path, QStringLiteral("-out"), out});
    if (!extractor.waitForStarted())
        return {};
    if (!extractor.waitForFinished(kVerifierTimeoutMs)) {
        extractor.kill();
        extractor.waitForFinished();
        return {};
    }
    // The exit code has a meaning only after a normal exit, hence the order of the two tests.
    if (extractor.exitStatus() != QProcess::NormalExit || extractor.exitCode() != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString signerCommonName(const QByteArray &signaturePem)
{
    // The BIO reads directly from the array's memory without copying it, so signaturePem must
    // outlive it.
    const std::unique_ptr<BIO, BioDeleter> input(
        BIO_new_mem_buf(signaturePem.constData(), int(signaturePem.size())));
    if (!input)
        return {};
    const std::unique_ptr<PKCS7, Pkcs7Deleter> signature(
        PEM_read_bio_PKCS7(input.get(), nullptr, nullptr, nullptr));
    if (!signature || !PKCS7_type_is_signed(signature.get()))
        return {};
    // Declared after the signature and therefore destroyed before it, which keeps the borrowed
    // certificates valid as long as the stack is in use. More than one signer gives no name, as it
    // would be unclear whose counts.
    const std::unique_ptr<STACK_OF(X509), CertificateStackDeleter> signers(
        PKCS7_get0_signers(signature.get(), nullptr, 0));
    if (!signers || sk_X509_num(signers.get()) != 1)
        return {};
    const X509_NAME *subject = X509_get_subject_name(sk_X509_value(signers.get(), 0));
    // The search starts behind the given index, so -1 covers the first entry too. With the name at
    // index 3, the second search looks from 4 on.
    const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    // None, or a second one that makes the name ambiguous: no publisher's name.
    if (at < 0 || X509_NAME_get_index_by_NID(subject, NID_commonName, at) >= 0)
        return {};
    const ASN1_STRING *value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at));
    unsigned char *utf8 = nullptr;
    // Converts whichever ASN.1 string type the certificate uses into a newly allocated UTF-8
    // buffer, which must be released with OPENSSL_free. The explicit length keeps an embedded zero
    // character in the name, so such a name cannot equal its shorter beginning.
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0)
        return {};
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

SignatureCheckResult classifySignature(int exitStatus, const QByteArray &output, const QString &signerName,
                                       const QString &publisher)
{
    const SignatureCheckResult verdict = classifyVerifierOutput(exitStatus, QString::fromUtf8(output));
    if (verdict != SignatureCheckResult::Verified)
        return verdict;
    const QString pinned = publisher.trimmed();
    // Needed before the comparison: two empty strings are equal and would otherwise count as
    // Verified.
    if (pinned.isEmpty() || signerName.isEmpty())
        return SignatureCheckResult::NotTrusted;
    // Case and inner spaces matter; white space around the configured publisher does not, as it
    // was trimmed above.
    return signerName == pinned ? SignatureCheckResult::Verified : SignatureCheckResult::NotTrusted;
}

SignatureCheck checkInstallerSignature(const QString &path, const QString &publisher, const QString &trustFile)
{
    SignatureCheck check;
    QFile file(path);
    // Opening the file first separates an unreadable file from a rejected one; the result keeps
    // its initial Unreadable here.
    if (!file.open(QIODevice::ReadOnly)) {
        check.lastError = quint32(errno);
        return check;
    }
    file.close();

    QProcess verifier;
    // Merges standard error into the output, so the messages searched for are found on either
    // channel.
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
    // A verifier killed after the time limit did not exit normally and gets -1, stored as
    // 4294967295. Being non-zero, it can never lead to Verified.
    const int status = verifier.exitStatus() == QProcess::NormalExit ? verifier.exitCode() : -1;
    check.verifierStatus = quint32(status);
    const QByteArray output = verifier.readAll();
    // The signer's name only counts when the verifier found the file and its chain good.
    const bool chainGood =
        classifyVerifierOutput(status, QString::fromUtf8(output)) == SignatureCheckResult::Verified;
    const QString signerName = chainGood ? signerCommonName(extractSignature(path)) : QString();
    check.result = classifySignature(status, output, signerName, publisher);
    return check;
}

QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file to its end in blocks, so a large installer is not held in memory; false means
    // that reading failed.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace NYX
