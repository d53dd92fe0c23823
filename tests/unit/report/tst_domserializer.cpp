// The report's XML writer: texts and attribute values come out escaped, characters XML 1.0 cannot hold are
// left out, and whatever it writes an XML reader takes back as it was meant.
#include "documents/report/domserializer.h"

#include <QDomDocument>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// A paragraph with the text, and a cell attribute with the same text.
QByteArray written(const QString &text)
{
    // One p element carries the text twice, as attribute v and as its text node, so a single call
    // shows both escaping rules side by side.
    QDomDocument document;
    QDomElement root = document.createElement(u"p"_s);
    root.setAttribute(u"v"_s, text);
    root.appendChild(document.createTextNode(text));
    document.appendChild(root);
    return DomSerializer::document(document);
}

} // namespace

class DomSerializerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesStayReadableXml_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("attribute");

        // The two halves of U+1F600, kept apart so that rows can place one half without its
        // partner; joined in this order they form the valid pair in smiley.
        const QChar high(char16_t(0xd83d));
        const QChar low(char16_t(0xde00));
        const QString smiley = QString(high) + low;
        QTest::newRow("control characters between words")
            << u"Jahres\u0001Bericht\u0008 2026"_s << u"JahresBericht 2026"_s << u"JahresBericht 2026"_s;
        // A reader turns a raw tab or line feed in an attribute into a blank, so there they have
        // to be references; in element text they survive as they are.
        QTest::newRow("tab and line feed keep their meaning")
            << u"a\tb\nc"_s << u"a\tb\nc"_s << u"a&#9;b&#10;c"_s;
        // Readers turn a raw carriage return into a line feed, in element text as well, hence the
        // reference in both places.
        QTest::newRow("carriage return as a reference") << u"a\rb"_s << u"a&#13;b"_s << u"a&#13;b"_s;
        QString controls;
        for (char16_t c = 0; c < 0x20; ++c)
            controls += QChar(c);
        QTest::newRow("every control character")
            << controls + u"x"_s << u"\t\n&#13;x"_s << u"&#9;&#10;&#13;x"_s;
        // Double quotes are escaped only in the attribute, the closing angle bracket only in the
        // text.
        QTest::newRow("markup characters")
            << u"<a & \"b\">"_s << u"&lt;a &amp; \"b\"&gt;"_s << u"&lt;a &amp; &quot;b&quot;>"_s;
        QTest::newRow("pair of surrogates")
            << u"a"_s + smiley + u"b"_s << u"a"_s + smiley + u"b"_s << u"a"_s + smiley + u"b"_s;
        QTest::newRow("lone high surrogate") << u"a"_s + high + u"b"_s + high << u"ab"_s << u"ab"_s;
        QTest::newRow("lone low surrogate") << QString(low) + u"a"_s + low + low << u"a"_s << u"a"_s;
        // The first high half has no partner and goes; the second pairs with the low half and
        // stays.
        QTest::newRow("two high surrogates before a low one")
            << u"a"_s + high + smiley << u"a"_s + smiley << u"a"_s + smiley;
        QTest::newRow("non-characters FFFE and FFFF")
            << u"a\ufffeb\uffffc\ufffdd"_s << u"abc\ufffdd"_s << u"abc\ufffdd"_s;
        QTest::newRow("private use and letters stay")
            << u"\ue000Grüße €"_s << u"\ue000Grüße €"_s << u"\ue000Grüße €"_s;
    }

    void valuesStayReadableXml()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, attribute);
        const QByteArray xml = written(value);
        QCOMPARE(QString::fromUtf8(xml), u"<p v=\""_s + attribute + u"\">"_s + text + u"</p>"_s);

        // A strict reader takes the document, and gets back the value without the refused characters.
        QXmlStreamReader reader(xml);
        QVERIFY(reader.readNextStartElement());
        // Attributes belong to the start tag, so the value is copied before readElementText()
        // moves the reader on to the end tag.
        const QString readAttribute = reader.attributes().value(u"v"_s).toString();
        const QString readText = reader.readElementText();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QString expected = text;
        expected.replace(u"&#13;"_s, u"\r"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
        // Ampersands are restored last; done first, a value holding the literal characters of an
        // escape would be unescaped twice.
        expected.replace(u"&amp;"_s, u"&"_s);
        QCOMPARE(readText, expected);
        QCOMPARE(readAttribute, expected);
    }
};

QTEST_GUILESS_MAIN(DomSerializerTest)
#include "tst_domserializer.moc"
