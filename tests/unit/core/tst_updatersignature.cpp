// The real verifier against setups signed by a test CA (tests/servers/make_signed_setups.sh).
#include "core/updater/installersignature.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace NYX;

// One directory serves the whole run: initTestCase fills it once, before any row, and verdicts
// only reads from it. Each row pairs one setup with one publisher name, while the CA file stays
// the same, so the verdict depends on that pair alone.
class TestUpdaterSignature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start("/bin/sh", {QStringLiteral(NYX_TEST_SERVERS_DIR "/make_signed_setups.sh"), m_dir.path()});
        // False on a timeout or a failed start. A failure here makes Qt Test skip the rows, which
        // would otherwise run against absent files.
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<SignatureCheckResult>("result");
        QTest::newRow("pinned publisher") << "signed.exe" << "Korvel Test Publisher" << SignatureCheckResult::Verified;
        QTest::newRow("publisher not set") << "signed.exe" << "" << SignatureCheckResult::NotTrusted;
        // A missing or broken signature is expected as Damaged; an intact one with the wrong name
        // or root as NotTrusted.
        QTest::newRow("unsigned") << "unsigned.exe" << "Korvel Test Publisher" << SignatureCheckResult::Damaged;
        QTest::newRow("flipped byte") << "flipped.exe" << "Korvel Test Publisher" << SignatureCheckResult::Damaged;
        QTest::newRow("other common name") << "other-cn.exe" << "Korvel Test Publisher" << SignatureCheckResult::NotTrusted;
        QTest::newRow("unknown root") << "unknown-root.exe" << "Korvel Test Publisher" << SignatureCheckResult::NotTrusted;
        // "CN=" inside another attribute, or in the signed description of a certificate without a CN.
        QTest::newRow("publisher inside the organisation")
            << "cn-in-other-attribute.exe"
            << "Korvel Test Publisher" << SignatureCheckResult::NotTrusted;
        // Same file as the row above, now accepted, which shows that the rejection there comes
        // from the name and not from the signature or its chain.
        QTest::newRow("the name it does carry") << "cn-in-other-attribute.exe"
                                                << "Other" << SignatureCheckResult::Verified;
        QTest::newRow("publisher only in the description")
            << "cn-in-description.exe"
            << "Korvel Test Publisher" << SignatureCheckResult::NotTrusted;
    }
    void verdicts()
    {
        QFETCH(QString, setup);
        QFETCH(QString, publisher);
        const SignatureCheck check = checkInstallerSignature(m_dir.filePath(setup), publisher, m_dir.filePath("ca.pem"));
        QTEST(check.result, "result");
    }

private:
    // Deletes the generated setups when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestUpdaterSignature)
#include "tst_updatersignature.moc"
