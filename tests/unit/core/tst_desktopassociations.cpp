/*
 * Checks how a desktop entry becomes a command line and how a phone number reaches the program
 * registered for tel: addresses. A temporary directory serves as the whole XDG tree, and
 * initTestCase() points the environment at it before any lookup. The dialling test installs a
 * script that records its arguments, and the last test removes that registration again, so it
 * relies on running after it.
 */
#include "core/platform/desktopassociations.h"
#include "core/platform/phonedialer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace NYX::Platform;
using namespace Qt::StringLiterals;

class DesktopAssociationsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;

    // Creates missing parent directories, replaces an existing file and returns its full path, or
    // an empty string if it cannot be opened.
    QString writeFile(const QString &relative, const QByteArray &text, bool executable = false)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }

    // A handler of tel: addresses that records its arguments, one a line.
    QString installTelHandler()
    {
        const QString log = m_root.filePath(u"dialled.txt"_s);
        const QString script = writeFile(u"bin/dialer"_s,
                                         "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log.toUtf8() + "'; done\n", true);
        writeFile(u"data/applications/recording-dialer.desktop"_s,
                  "[Desktop Entry]\nType=Application\nName=Dialer\nExec=" + script.toUtf8() +
                      " --call %u\nMimeType=x-scheme-handler/tel;\n");
        writeFile(u"config/mimeapps.list"_s, "[Default Applications]\nx-scheme-handler/tel=recording-dialer.desktop\n");
        return log;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty(), "xdg-utils is not installed");
        qputenv("XDG_DATA_HOME", m_root.filePath(u"data"_s).toUtf8());
        // Nothing creates this directory, so desktop entries installed on the machine cannot
        // answer in place of the test's own.
        qputenv("XDG_DATA_DIRS", m_root.filePath(u"none"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_root.filePath(u"config"_s).toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    }

    void execLineKeepsTheArgumentWhole()
    {
        // The Exec line of the action group comes first and must be ignored. Quotes group "a b"
        // into one argument, %u becomes the address as a single argument despite its blanks and
        // quote, and %i disappears.
        const QString entry = writeFile(u"data/applications/mail.desktop"_s,
                                        "[Desktop Action x]\nExec=wrong\n[Desktop Entry]\nExec=mailer -compose \"a b\" %u %i\n");
        QCOMPARE(DesktopAssociations::handlerCommand(entry, u"mailto:x@y.test?subject=\"; rm -rf /"_s),
                 (QStringList{u"mailer"_s, u"-compose"_s, u"a b"_s, u"mailto:x@y.test?subject=\"; rm -rf /"_s}));
        // Without a field code in Exec the argument is appended, again in one piece.
        const QString plain = writeFile(u"data/applications/plain.desktop"_s, "[Desktop Entry]\nExec=viewer\n");
        QCOMPARE(DesktopAssociations::handlerCommand(plain, u"/tmp/a b.pdf"_s),
                 (QStringList{u"viewer"_s, u"/tmp/a b.pdf"_s}));
        // A name that climbs out of the applications directory finds nothing.
        QVERIFY(DesktopAssociations::desktopEntryPath(u"../x.desktop"_s).isEmpty());
    }

    void dialsThroughTheTelHandler()
    {
        const QString log = installTelHandler();
        QCOMPARE(DesktopAssociations::defaultHandler(u"x-scheme-handler/tel"_s), u"recording-dialer.desktop"_s);
        // Each plus sign becomes 000, also one in the middle: 000, 49, 000, 30.
        QCOMPARE(PhoneDialer::dialledNumber(u"+49+30"_s), u"0004900030"_s);
        // Expected messages must be announced before the call; one that never arrives fails the
        // test.
        QTest::ignoreMessage(QtDebugMsg, "[TAPI3LIB] Debug: call number: 0004930123456");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^\\[TAPI3LIB\\] Debug: Phone found: "_s));
        QVERIFY(PhoneDialer::dialNumber(u"+4930123456"_s));
        const auto recorded = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The handler is a separate process that may still be writing when dialNumber() returns,
        // so the log is polled.
        QTRY_COMPARE(recorded(), QByteArray("--call\ntel:0004930123456\n"));
    }

    void withoutHandlerNothingIsDialled()
    {
        // Without these two files neither the default nor the entry itself can be found.
        QFile::remove(m_root.filePath(u"config/mimeapps.list"_s));
        QFile::remove(m_root.filePath(u"data/applications/recording-dialer.desktop"_s));
        QTest::ignoreMessage(QtDebugMsg, "[TAPI3LIB] Debug: call number: 0004930");
        QTest::ignoreMessage(QtDebugMsg, "[TAPI3LIB] Error: Unable to find phone.");
        QVERIFY(!PhoneDialer::dialNumber(u"+4930"_s));
    }
};

QTEST_GUILESS_MAIN(DesktopAssociationsTest)
#include "tst_desktopassociations.moc"
