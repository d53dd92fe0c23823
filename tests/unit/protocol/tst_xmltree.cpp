/*
 * Feeds XML texts to XmlTreeReader and checks the XmlTree it fills, with a QDomDocument that has
 * read the same text as the reference wherever one can be built. QTest runs a slot once for each
 * row of the _data slot of the same name, and a failed QCOMPARE or QVERIFY ends that run at once.
 * The first tests compare results and reading calls with the DOM. The later ones state their
 * results outright, because they are about reusing a reader and about nesting depth.
 */
#include "core/text/peerxml.h"
#include "protocol/xml/xmltreereader.h"

#include <QDomDocument>
#include <QTest>

// The compact tree must read exactly what QDomDocument::setContent reads (content, acceptance, error
// and position), and answer the DOM's reading calls alike.
class TestXmlTree : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatTheDomReads_data();
    void readsWhatTheDomReads();
    void answersLikeTheDom();
    void oneReaderForManyTexts();
    void deepNestingNeedsNoStack();
    void nestingBeyondTheLimitIsRefused_data();
    void nestingBeyondTheLimitIsRefused();
};

void TestXmlTree::readsWhatTheDomReads_data()
{
    QTest::addColumn<QString>("text");
    // A row holds only the text. What to expect comes from the DOM at run time, so a new case
    // needs no expected value, also when it is malformed.
    const auto row = [](const char *name, const char *text) {
        QTest::newRow(name) << QString::fromUtf8(text);
    };
    row("envelope", "<ENVELOPE ID=\"1\"><COMMANDS><MESSAGE TEXT=\"Kunden &amp; Lieferanten\"/>"
                    "<INPUT CONTEXT=\"3\"><FIELD NAME=\"a\"/></INPUT></COMMANDS></ENVELOPE>\n");
    // Blank text between elements, a blank inside CDATA and CDATA directly followed by plain text
    // are separate cases: both readers must agree on which become nodes.
    row("texts, blanks, CDATA",
        "<A> <B>x &lt;y&gt; &#252;</B>  <![CDATA[ ]]><C><![CDATA[<raw>]]>tail</C>\n</A>");
    row("comments", "<A><!-- one --><B/><!----></A>");
    row("nested, text before the last leaf", "<G><G><G>x<B/></G></G></G>");
    // This setContent overload does no namespace processing, so a:A and xmlns:a have to come out
    // as plain names with their prefix.
    row("prefixed names", "<a:A xmlns:a=\"urn:x\" a:B=\"1\"><a:C/></a:A>");
    // In an attribute value XML keeps a line feed written as &#10; but turns a literal tab into a
    // space, so the two must not be treated alike.
    row("attribute normalisation", "<A B=\"x&#10;y\tz\" C=\"\" D='&quot;'/>");
    row("declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><A/>");
    row("processing instruction", "<A><?job run?><B/></A>");
    row("comment before the root", "<!-- head --><A/><!-- tail -->");
    // The one row with a document type: the test skips the direct comparison of the serialised
    // documents for it, but still compares the text, which needs the entity expanded.
    row("document type with an entity", "<!DOCTYPE A [<!ENTITY e \"value\">]><A>&e;<B/></A>");
    row("not closed", "<A><B></A>");
    row("two roots", "<A/><B/>");
    row("empty", "");
    row("bad character reference", "<A>&#0;</A>");
    row("undeclared entity", "<A>&nope;</A>");
    row("duplicate attribute", "<A\n B=\"1\" B=\"2\"/>");
    row("text outside the root", "<A/>x");
    row("unclosed comment", "<A><!-- </A>");
    // Two oddities in one text, an undeclared prefix and the malformed tag D=E: message and
    // position must show that both readers stopped at the same one.
    row("undeclared prefix after a bad name", "<A><b:C><D=E/></b:C></A>");
}

void TestXmlTree::readsWhatTheDomReads()
{
    QFETCH(QString, text);
    QDomDocument dom;
    QString domMessage;
    int domLine = 0;
    int domColumn = 0;
    const bool domParsed = dom.setContent(text, &domMessage, &domLine, &domColumn);

    XmlTreeReader reader;
    XmlTree tree;
    QString message;
    int line = 0;
    int column = 0;
    QCOMPARE(reader.read(text, tree, &message, &line, &column), domParsed);
    // Compared for accepted texts as well: whatever setContent leaves in message and position on
    // success, the reader must leave too.
    QCOMPARE(message, domMessage);
    QCOMPARE(line, domLine);
    QCOMPARE(column, domColumn);
    QCOMPARE(tree.isNull(), !domParsed);
    if (domParsed && dom.doctype().isNull()) {
        QCOMPARE(tree.toDomDocument().toString(), dom.toString());
    }
    if (domParsed) {
        QCOMPARE(tree.documentElement().text(), dom.documentElement().text());
        // Converting the DOM into a tree and back must give the same document as converting the
        // tree that was read directly, so the two ways of building a tree cannot drift apart.
        QCOMPARE(XmlTree::fromDom(dom).toDomDocument().toString(), tree.toDomDocument().toString());
    }
}

void TestXmlTree::answersLikeTheDom()
{
    const QString text = QStringLiteral("<R X=\"1\" Y=\"\"><A N=\"a\">one<B>two</B><![CDATA[three]]></A>"
                                        "<!-- c --><B N=\"b1\"/><A N=\"a2\"/><B N=\"b2\">  </B></R>");
    // Declared outside the block below so that the reader is destroyed before the first question:
    // the tree must not depend on it.
    XmlTree tree;
    {
        XmlTreeReader reader;
        QVERIFY(reader.read(text, tree));
    }
    QDomDocument dom;
    QVERIFY(dom.setContent(text));
    const XmlElement root = tree.documentElement();
    const QDomElement domRoot = dom.documentElement();

    QCOMPARE(root.tagName(), domRoot.tagName());
    QCOMPARE(root.attribute(QStringLiteral("X")), domRoot.attribute(QStringLiteral("X")));
    // Y is present but empty, so the default "d" must not be used. QCOMPARE takes a null and an
    // empty string as equal, hence the separate isNull check after it.
    QCOMPARE(root.attribute(QStringLiteral("Y"), QStringLiteral("d")), QString());
    QVERIFY(!root.attribute(QStringLiteral("Y")).isNull());
    QCOMPARE(root.attribute(QStringLiteral("Z"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(root.hasAttribute(QStringLiteral("Y")) && !root.hasAttribute(QStringLiteral("Z")));
    QCOMPARE(root.attributeCount(), 2);
    QCOMPARE(root.attributeName(1), QStringLiteral("Y"));
    // Five children: A, the comment, B, A and B. The comment counts although the element searches
    // pass over it.
    QCOMPARE(root.childNodes().size(), domRoot.childNodes().size());

    QStringList names;
    QStringList domNames;
    // The walk has to step over the second A between the two B elements and collect b1, b2.
    for (XmlElement b = root.firstChildElement(QStringLiteral("B")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("B"))) {
        names << b.attribute(QStringLiteral("N"));
    }
    for (QDomElement b = domRoot.firstChildElement(QStringLiteral("B")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("B"))) {
        domNames << b.attribute(QStringLiteral("N"));
    }
    QCOMPARE(names, domNames);

    const XmlElement a = root.firstChildElement();
    QCOMPARE(a.text(), domRoot.firstChildElement().text());
    // The ! binds tighter than ==, so the second half demands that toElement() on a text node
    // gives a null element.
    QVERIFY(a.firstChild().isText() && !a.firstChild().toElement().isNull() == false);
    QCOMPARE(a.firstChild().nodeValue(), QStringLiteral("one"));
    QVERIFY(a.lastChild().isCDATASection() && a.lastChild().isText());
    QCOMPARE(a.nextSibling().nodeName(), QStringLiteral("#comment"));
    QCOMPARE(a.firstChildElement().parentNode(), XmlNode(a));
    // The last B holds two blanks only; such text leaves no node behind.
    QVERIFY(root.lastChild().toElement().text().isEmpty() && !root.lastChild().hasChildNodes());

    // A null handle answers with nothing.
    const XmlElement none = root.firstChildElement(QStringLiteral("NONE"));
    QVERIFY(none.isNull() && none.tagName().isNull() && none.firstChildElement().isNull());
    QCOMPARE(none.attribute(QStringLiteral("X"), QStringLiteral("d")), QStringLiteral("d"));
}

void TestXmlTree::oneReaderForManyTexts()
{
    // Trees stay whole after the reader has moved on, also after a text it did not accept.
    XmlTreeReader reader;
    XmlTree first;
    XmlTree broken;
    XmlTree second;
    QVERIFY(reader.read(QStringLiteral("<A N=\"1\"><B>x</B></A>"), first));
    QVERIFY(!reader.read(QStringLiteral("<A><B></A>"), broken));
    QVERIFY(reader.read(QStringLiteral("<A N=\"2\"><C/></A>"), second));
    // Checked only after two more reads, so that storage shared with the reader would show up as
    // changed values here.
    QCOMPARE(first.documentElement().attribute(QStringLiteral("N")), QStringLiteral("1"));
    QCOMPARE(first.documentElement().text(), QStringLiteral("x"));
    QCOMPARE(second.documentElement().firstChildElement().tagName(), QStringLiteral("C"));
    QVERIFY(broken.isNull());
}

void TestXmlTree::deepNestingNeedsNoStack()
{
    // A peer may nest far deeper than a stack allows: reading, the text and the search below an element
    // walk without recursion.
    constexpr int depth = 200000;
    const QString text = QStringLiteral("<G>").repeated(depth) + QStringLiteral("x<B/>") +
                         QStringLiteral("</G>").repeated(depth);
    XmlTree tree;
    // The reader is a temporary with no depth set, which shows that plain text is read without a
    // bound by default.
    QVERIFY(XmlTreeReader().read(text, tree));
    QCOMPARE(tree.documentElement().text(), QStringLiteral("x"));
    QCOMPARE(tree.documentElement().elementsByTagName(QStringLiteral("B")).size(), 1);
}

void TestXmlTree::nestingBeyondTheLimitIsRefused_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<bool>("read");
    // The depth a caller says it saw the text within (0: none).
    QTest::addColumn<int>("checkedDepth");
    // A processing instruction has the document read by the DOM.
    const QString forTheDom = QStringLiteral("<?pi data?>");
    // The limit is inclusive and the root counts as level 1: 64 levels pass under a limit of 64,
    // 65 do not.
    QTest::newRow("plain, at the limit") << 64 << 64 << QString() << true << 0;
    QTest::newRow("plain, one deeper") << 64 << 65 << QString() << false << 0;
    QTest::newRow("plain, far deeper") << 64 << 40000 << QString() << false << 0;
    QTest::newRow("for the DOM, at the limit") << 64 << 64 << forTheDom << true << 0;
    QTest::newRow("for the DOM, one deeper") << 64 << 65 << forTheDom << false << 0;
    // With no limit set, a document handed to the DOM is still held to NYX::maxDomDepth.
    QTest::newRow("for the DOM without a limit, at its own bound")
        << 0 << NYX::maxDomDepth << forTheDom << true << 0;
    QTest::newRow("for the DOM without a limit, far deeper") << 0 << 200000 << forTheDom << false << 0;
    QTest::newRow("not well-formed for the DOM, far deeper")
        << 0 << 200000 << QStringLiteral("<?pi data?><open>") << false << 0;
    // A caller's check spares the scan only when it is at least as strict as the reader's limit.
    QTest::newRow("for the DOM, at the limit the caller checked") << 64 << 64 << forTheDom << true << 64;
    // The caller vouches for 65 levels but the limit is 64, so its check proves nothing and the
    // text must still be refused.
    QTest::newRow("for the DOM, one deeper, checked against a looser bound")
        << 64 << 65 << forTheDom << false << 65;
    QTest::newRow("for the DOM without a limit, far deeper, checked beyond its own bound")
        << 0 << 200000 << forTheDom << false << 200000;
}

void TestXmlTree::nestingBeyondTheLimitIsRefused()
{
    QFETCH(int, limit);
    QFETCH(int, depth);
    QFETCH(QString, inside);
    QFETCH(bool, read);
    QFETCH(int, checkedDepth);
    // The outer element and depth - 1 inner ones give exactly depth levels; for 65 that is 1 + 64.
    // The extra markup comes first inside the root, ahead of the deep part.
    const QString text = QStringLiteral("<G>") + inside + QStringLiteral("<G>").repeated(depth - 1) +
                         QStringLiteral("</G>").repeated(depth);
    XmlTreeReader reader;
    reader.setMaxDepth(limit);
    XmlTree tree;
    QString message;
    int line = 0;
    int column = 0;
    QCOMPARE(reader.read(text, tree, &message, &line, &column, checkedDepth), read);
    QCOMPARE(tree.isNull(), !read);
    // The row with the unclosed element has two faults, so only its refusal is checked, not which
    // of them is reported.
    if (!read && !inside.endsWith(QStringLiteral("<open>"))) {
        const int bound = limit > 0 ? limit : NYX::maxDomDepth;
        QCOMPARE(message, QStringLiteral("elements nested deeper than %1 levels").arg(bound));
        QCOMPARE(line, 1);
        // Each start tag is three characters long: with a bound of 64 the permitted ones fill 192
        // columns, and the refused one must lie beyond them.
        QVERIFY(column > bound * 3);
    }
    // The reader serves the next text as before.
    QVERIFY(reader.read(QStringLiteral("<A><B/></A>"), tree));
    QCOMPARE(tree.documentElement().firstChildElement().tagName(), QStringLiteral("B"));
}

// The tests need no window system, so a QCoreApplication is enough. The class is declared in a
// source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xmltree.moc"
