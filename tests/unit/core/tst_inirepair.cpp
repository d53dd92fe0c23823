/*
 * Feeds healthy and damaged INI text to NYX::sanitizeIniContent and compares three results: the
 * returned text, the messages written to stderr and the notes put in an optional list. A data
 * function fills a table of samples, and Qt Test runs the checking function once for each row.
 * Expected messages pass through one helper, so the rows hold just the part after the common
 * prefix. A separate test drives the notes list past its limit, which no table row reaches.
 */
#include "core/settings/inisanitizer.h"

#include "support/stderrcapture.h"

#include <QTest>

namespace {
const QString kPrefix = QStringLiteral("NYX::sanitizeIniContent: ");

QStringList messages(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines)
        result.append(kPrefix + line);
    return result;
}
} // namespace

class TestIniRepair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void repairsCorruptContent_data();
    void repairsCorruptContent();
    void notesStopAfterForty();
};

void TestIniRepair::repairsCorruptContent_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("stderrLines");
    QTest::addColumn<QStringList>("notes");

    // 1995 key characters plus the five of "=abcd" make exactly 2000, the longest plain line kept;
    // one more character tips line2001 over the limit.
    const QString longKey = QString(1995, QLatin1Char('k'));
    const QString line2000 = longKey + QStringLiteral("=abcd");  // 2000 characters
    const QString line2001 = longKey + QStringLiteral("=abcde"); // 2001 characters
    // 17 characters before the data, 3000 of data and the closing bracket give 3018. That is
    // beyond the limit for plain lines, so this value shows that typed values have a higher one.
    // hugeTyped, at 65618, exceeds that too.
    const QString longTyped =
        QStringLiteral("state=@ByteArray(") + QString(3000, QLatin1Char('A')) + QLatin1Char(')');
    const QString hugeTyped =
        QStringLiteral("state=@ByteArray(") + QString(65600, QLatin1Char('A')) + QLatin1Char(')');
    const QString longNoEquals = QString(100, QLatin1Char('x'));

    QTest::newRow("empty") << QString() << QString() << QStringList() << QStringList();

    // The doubled backslashes put the escapes into the text as visible characters, so the typed
    // value contains no real control characters.
    const QString clean = QStringLiteral("; comment\r\n[General]\r\na4gl_version=1.2\r\n\r\n"
                                         "[kunde]\r\n# note\r\nwidth=640\r\nstate=@ByteArray(\\0\\x1f)\r\n");
    // Untouched input must come back with its CR LF endings, comments and blank lines, and without
    // even a "Removed" summary on stderr.
    QTest::newRow("clean text with CRLF") << clean << clean << QStringList() << QStringList();

    // A bad header takes its whole section along, up to the next header. The comment and the blank
    // line inside vanish too, but only width and height count, hence 2 lines; the header counts as
    // a section.
    QTest::newRow("section header with 0x0.")
        << QStringLiteral("[ok]\na=1\n[FIBU--0x0.5p+0]\nwidth=10\n; inside\n\nheight=20\n[next]\nb=2\n")
        << QStringLiteral("[ok]\na=1\n[next]\nb=2\n")
        << messages({QStringLiteral("Skipping corrupt section: [FIBU--0x0.5p+0]"),
                     QStringLiteral("Removed 2 lines, 1 sections")})
        << QStringList{QStringLiteral("section [FIBU--0x0.5p+0]")};

    // The input has no final line break, and the output must not gain one.
    QTest::newRow("section headers with broken numbers")
        << QStringLiteral("[a--1.5E-310]\nx=1\n[b--0.000000]\ny=2\n[c]\nz=3") << QStringLiteral("[c]\nz=3")
        << messages({QStringLiteral("Skipping corrupt section: [a--1.5E-310]"),
                     QStringLiteral("Skipping corrupt section: [b--0.000000]"),
                     QStringLiteral("Removed 2 lines, 2 sections")})
        << QStringList{QStringLiteral("section [a--1.5E-310]"), QStringLiteral("section [b--0.000000]")};

    // The literals are split after \x01 because a hex escape takes every hex digit that follows,
    // and "b" is one. The cut value lacks its closing bracket and ctl holds a real control
    // character, so both go. A bare number under oldstate is also removed as binary, while the
    // quoted value stays.
    QTest::newRow("typed values")
        << QStringLiteral("[t]\ngood=@ByteArray(abc)\nquoted=\"@Variant(\\0\\0\\0\\x7f)\"\n"
                          "cut=@ByteArray(abc\nctl=@String(a\x01"
                          "b)\noldstate=5\n")
        << QStringLiteral("[t]\ngood=@ByteArray(abc)\nquoted=\"@Variant(\\0\\0\\0\\x7f)\"\n")
        << messages({QStringLiteral("Removing corrupt binary line: cut=@ByteArray(abc..."),
                     QStringLiteral("Removing corrupt binary line: ctl=@String(a\x01"
                                    "b)..."),
                     QStringLiteral("Removing corrupt binary line: oldstate=5..."),
                     QStringLiteral("Removed 3 lines, 0 sections")})
        << QStringList{QStringLiteral("binary  cut=@ByteArray(abc"),
                       QStringLiteral("binary  ctl=@String(a\x01"
                                      "b)"),
                       QStringLiteral("binary  oldstate=5")};

    // The message quotes the first 80 characters and adds dots; the note keeps 60 without dots.
    // Removing the last line also drops the line break before it, so the result is longTyped
    // alone.
    QTest::newRow("typed value length limit") << (longTyped + QLatin1Char('\n') + hugeTyped) << longTyped
                                              << messages({QStringLiteral("Removing corrupt binary line: ") +
                                                               hugeTyped.left(80) + QStringLiteral("..."),
                                                           QStringLiteral("Removed 1 lines, 0 sections")})
                                              << QStringList{QStringLiteral("binary  ") + hugeTyped.left(60)};

    // These removals reach stderr but leave no notes, unlike sections and binary lines. The
    // ordinary number w3 survives between the broken ones.
    QTest::newRow("XML, URL-encoded and broken numbers")
        << QStringLiteral("[f]\nreply=<?xml version=\"1.0\"?>\nreq=<BACKGROUNDREQUEST TYPE=\"x\"/>\n"
                          "name=%3Cb%3E\nw1=1.000000E\nw2=1.5E-310\nw3=100\nw4=0x1.8p1\n")
        << QStringLiteral("[f]\nw3=100\n")
        << messages({QStringLiteral("Removing XML fragment: reply=<?xml version=\"1.0\"?>..."),
                     QStringLiteral("Removing XML fragment: req=<BACKGROUNDREQUEST TYPE=\"x\"/>..."),
                     QStringLiteral("Removing URL-encoded line: name=%3Cb%3E..."),
                     QStringLiteral("Removing corrupt value: w1=1.000000E..."),
                     QStringLiteral("Removing corrupt value: w2=1.5E-310..."),
                     QStringLiteral("Removing corrupt value: w4=0x1.8p1..."),
                     QStringLiteral("Removed 6 lines, 0 sections")})
        << QStringList();

    // The oversized message gives the length instead of the text. The invalid line is quoted
    // without its leading blanks, so its 80 characters are counted after trimming.
    QTest::newRow("oversized and invalid lines")
        << (line2000 + QLatin1Char('\n') + line2001 + QStringLiteral("\n  ") + longNoEquals +
            QStringLiteral("  \r\nk=v"))
        << (line2000 + QStringLiteral("\nk=v"))
        << messages(
               {QStringLiteral("Removing oversized line (2001 chars)"),
                QStringLiteral("Removing invalid INI line: ") + longNoEquals.left(80) + QStringLiteral("..."),
                QStringLiteral("Removed 2 lines, 0 sections")})
        << QStringList();
}

void TestIniRepair::repairsCorruptContent()
{
    // The names and types must match the columns added in the data function, or the fetch fails at
    // run time.
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QStringList, stderrLines);
    QFETCH(QStringList, notes);

    QStringList collected;
    // Has to exist before the call, as the messages are written during it. Its lines are compared
    // before the second call below, so that only messages from the first call are in the
    // comparison.
    StderrCapture capture;
    const QString result = NYX::sanitizeIniContent(input, &collected);
    QCOMPARE(capture.lines(), stderrLines);
    QCOMPARE(result, expected);
    QCOMPARE(collected, notes);
    // Without a notes list the text comes out the same.
    QCOMPARE(NYX::sanitizeIniContent(input), expected);
}

void TestIniRepair::notesStopAfterForty()
{
    QString input;
    // Each pass adds one bad section with one value, numbered from 0, so 45 passes give 45 section
    // messages and one summary: 46 lines on stderr.
    for (int i = 0; i < 45; ++i)
        input += QStringLiteral("[s%1--0x0.1]\nk=v\n").arg(i);
    QStringList notes;
    StderrCapture capture;
    // Everything is removed. QString comparison treats a null and an empty string as equal, so
    // either result passes.
    QCOMPARE(NYX::sanitizeIniContent(input, &notes), QString());
    const QStringList lines = capture.lines();
    QCOMPARE(lines.size(), 46);
    QCOMPARE(lines.last(), kPrefix + QStringLiteral("Removed 45 lines, 45 sections"));
    // 40 real notes plus the marker for the rest. Numbering starts at 0, so the fortieth note, at
    // index 39, names s39. The stderr messages are not cut off this way.
    QCOMPARE(notes.size(), 41);
    QCOMPARE(notes.at(39), QStringLiteral("section [s39--0x0.1]"));
    QCOMPARE(notes.last(), QStringLiteral("... (more, truncated)"));
}

QTEST_GUILESS_MAIN(TestIniRepair)
#include "tst_inirepair.moc"
