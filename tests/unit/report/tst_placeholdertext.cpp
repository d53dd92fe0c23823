// Placeholders and block markers inside one text: which is the last placeholder, and what marker removal
// leaves.
#include "documents/report/placeholdertext.h"

#include <QTest>

class PlaceholderTextTest : public QObject
{
    Q_OBJECT

private slots:
    void findLast_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("plain") << "Bericht: @TITLE (@YEAR)"
                               << "@YEAR";
        QTest::newRow("side by side") << "@FIRST@LAST"
                                      << "@LAST";
        // The name ends before the full stop, which is neither a capital letter, a digit nor an
        // underscore.
        QTest::newRow("digits and underscore") << "x @AB1_."
                                               << "@AB1_";
        // A name needs a capital letter first and at least one more character, so @A fails too.
        QTest::newRow("one letter, lower case, digit first") << "@A @b @1X"
                                                             << "";
        // The search passes over @x and still finds the earlier valid name.
        QTest::newRow("a later non-placeholder") << "@NAME and @x"
                                                 << "@NAME";
        // A line feed at the end keeps the otherwise valid name from being found.
        QTest::newRow("a line feed") << "@NAME\n"
                                     << "";
        QTest::newRow("at the end") << "mail@"
                                    << "";
    }

    void findLast()
    {
        QFETCH(QString, text);
        QFETCH(QString, placeholder);
        // The result is a position and a length within the text; they are read only after a hit.
        qsizetype start = -1;
        qsizetype length = 0;
        const bool found = PlaceholderText::findLast(text, &start, &length);
        QCOMPARE(found, !placeholder.isEmpty());
        if (found)
            QCOMPARE(text.mid(start, length), placeholder);
    }

    void withoutMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::newRow("start and end") << "[P1[a]P1]"
                                       << "a";
        QTest::newRow("all levels") << "[P2[[P3[[P4[[P5[x]P5]"
                                    << "x";
        // Removing the inner [P1[ joins the rest, [P and 1[, into a new [P1[, which must go as
        // well. Removal therefore has to go on until no marker is left.
        QTest::newRow("a marker closed by a removal") << "[P[P1[1["
                                                      << "";
        // Markers run from level 1 to 5, and both brackets must point the same way.
        QTest::newRow("no level 6, no mixed brackets") << "[P6[ [P1] ]P1["
                                                       << "[P6[ [P1] ]P1[";
        // As with placeholders, a line feed at the end leaves the text unchanged.
        QTest::newRow("a line feed keeps them") << "[P1[\n"
                                                << "[P1[\n";
    }

    void withoutMarkers()
    {
        QFETCH(QString, text);
        QTEST(PlaceholderText::withoutMarkers(text), "left");
    }
};

QTEST_GUILESS_MAIN(PlaceholderTextTest)
#include "tst_placeholdertext.moc"
