// Documents of a program read into a DOM only when they nest within the bound: deeper ones are refused
// unread, with a message and the place of the first element too deep.
#include "core/text/peerxml.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTest>

class TestPeerXml : public QObject
{
    Q_OBJECT

private slots:
    void nesting_data();
    void nesting();
};

void TestPeerXml::nesting_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<bool>("read");
    QTest::newRow("a form") << 12 << QString() << true;
    QTest::newRow("at the bound") << NYX::maxPeerXmlDepth << QString() << true;
    QTest::newRow("one deeper") << NYX::maxPeerXmlDepth + 1 << QString() << false;
    QTest::newRow("200,000 levels") << 200000 << QString() << false;
    // Not well-formed behind the deep part: refused before the DOM builds what it would free level by level.
    QTest::newRow("200,000 levels, broken") << 200000 << QStringLiteral("<x>") << false;
}

void TestPeerXml::nesting()
{
    QFETCH(int, depth);
    QFETCH(QString, tail);
    QFETCH(bool, read);
    const QString text =
        QStringLiteral("<G>").repeated(depth) + tail + QStringLiteral("</G>").repeated(depth);
    for (const bool asBytes : {false, true}) {
        QDomDocument document;
        QString message;
        int line = 0;
        int column = 0;
        if (!read)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^XML document refused unread")));
        const bool parsed = asBytes
                                ? NYX::setPeerXmlContent(document, text.toUtf8(), &message, &line, &column)
                                : NYX::setPeerXmlContent(document, text, &message, &line, &column);
        QCOMPARE(parsed, read);
        QCOMPARE(document.documentElement().isNull(), !read);
        if (!read) {
            QCOMPARE(message,
                     QStringLiteral("elements nested deeper than %1 levels").arg(NYX::maxPeerXmlDepth));
            QCOMPARE(line, 1);
            QCOMPARE(column, (NYX::maxPeerXmlDepth + 1) * 3);
        }
    }
}

QTEST_GUILESS_MAIN(TestPeerXml)
#include "tst_peerxml.moc"
