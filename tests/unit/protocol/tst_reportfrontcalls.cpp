// The report frontcalls: which answers a program gets for templates of the wrong kind, missing or failing
// ones, and which names reach the report engine.
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/reportfrontcalls.h"
#include "protocol/seams/reportenginelink.h"

#include <QFile>
#include <QTest>

namespace {

// Runs the two report frontcalls, repgen and checkOdfFile, against a fake engine that writes each
// call down as one line of text and returns a preset result. init() gives each test or data row a
// fresh engine, installs it in ReportEngineLink and creates the template files in the exchange
// folder; cleanup() takes the engine out again. A row sets the engine's result before the
// frontcall and then compares both the answer and the recorded calls. An empty call list shows
// that a request was turned down before it reached the engine.
class RecordingEngine : public IReportEngine
{
public:
    bool result = true;
    QStringList calls;

    bool generate(const QString &folder, const QString &templateName, const QString &dataName,
                  const QString &outputName) override
    {
        calls.append(QStringList{folder == ExchangeFolder::path() ? "exchange" : folder, templateName,
                                 dataName, outputName}
                         .join('|'));
        return result;
    }
    bool checkTemplate(const QString &folder, const QString &documentName, const QString &infoName) override
    {
        calls.append(
            QStringList{folder == ExchangeFolder::path() ? "exchange" : folder, documentName, infoName}.join(
                '|'));
        return result;
    }
};

// Opening for writing creates an empty file or truncates an old one. A failure aborts the whole
// run, because the rows that expect an existing template would otherwise answer like "missing".
void touch(const QString &name)
{
    QFile file(ExchangeFolder::filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
}

} // namespace

class ReportFrontcallsTest : public QObject
{
    Q_OBJECT

private:
    RecordingEngine m_engine;

private slots:
    void init()
    {
        // One test object serves all rows, so the calls recorded by the row before must be dropped
        // here.
        m_engine = RecordingEngine();
        ReportEngineLink::set(&m_engine);
        touch("Liste.ods");
        touch("Brief.odt");
        // Both files exist so that the row "a name without a dot" can show that "Vorlage" leads to
        // "Vorlage." and not to "Vorlage.ods".
        touch("Vorlage.");
        touch("Vorlage.ods");
    }
    void cleanup() { ReportEngineLink::set(nullptr); }

    void repgen_data()
    {
        QTest::addColumn<QString>("templatePath");
        QTest::addColumn<bool>("engineResult");
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("written") << "Liste.ods" << true << QStringList{"0", "0"}
                                 << QStringList{"exchange|Liste.ods|daten.sed|out.ods"};
        QTest::newRow("the file-name parts count") << "C:\\Temp\\Brief.odt" << true << QStringList{"0", "0"}
                                                   << QStringList{"exchange|Brief.odt|daten.sed|out.ods"};
        QTest::newRow("failed job") << "Liste.ods" << false << QStringList{"-1", "0"}
                                    << QStringList{"exchange|Liste.ods|daten.sed|out.ods"};
        // init() creates no file of this name, yet the answer is 500 and not the single "0" of a
        // missing template: the kind of file is judged before its existence.
        QTest::newRow("further dot") << "a.b.ods" << true << QStringList{"500", "0"} << QStringList{};
        QTest::newRow("upper-case suffix") << "Liste.ODS" << true << QStringList{"500", "0"} << QStringList{};
        QTest::newRow("other kind") << "rechnung.docx" << true << QStringList{"500", "0"} << QStringList{};
        QTest::newRow("missing") << "fehlt.ods" << true << QStringList{"0"} << QStringList{};
    }

    void repgen()
    {
        QFETCH(QString, templatePath);
        QFETCH(bool, engineResult);
        m_engine.result = engineResult;
        QTEST(ReportFrontcalls::repgen(templatePath, "/srv/data/daten.sed", "C:/Temp/out.ods"), "answer");
        QTEST(m_engine.calls, "calls");
    }

    void withoutEngineTheJobFails()
    {
        // Undoes the link set by init(). Both templates exist, so the failure comes from the
        // absent engine alone.
        ReportEngineLink::set(nullptr);
        QCOMPARE(ReportFrontcalls::repgen("Liste.ods", "d.sed", "o.ods"), (QStringList{"-1", "0"}));
        QCOMPARE(ReportFrontcalls::checkOdfFile("Vorlage.ods", "v.info"), QStringList{"0"});
    }

    void checkOdfFile_data()
    {
        QTest::addColumn<QString>("documentPath");
        QTest::addColumn<bool>("engineResult");
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QStringList>("calls");
        // The document is cut down to its file name, but the info path reaches the engine whole,
        // unlike the data and output paths of repgen.
        QTest::newRow("checked") << "/x/Vorlage.ods" << true << QStringList{"1"}
                                 << QStringList{"exchange|Vorlage.ods|C:/Temp/v.info"};
        QTest::newRow("a name without a dot")
            << "Vorlage" << true << QStringList{"1"} << QStringList{"exchange|Vorlage.|C:/Temp/v.info"};
        QTest::newRow("check failed") << "Vorlage.ods" << false << QStringList{"0"}
                                      << QStringList{"exchange|Vorlage.ods|C:/Temp/v.info"};
        // The answer equals that of a failed check; only the empty call list tells the two apart.
        QTest::newRow("missing") << "Fehlt.ods" << true << QStringList{"0"} << QStringList{};
    }

    void checkOdfFile()
    {
        QFETCH(QString, documentPath);
        QFETCH(bool, engineResult);
        m_engine.result = engineResult;
        QTEST(ReportFrontcalls::checkOdfFile(documentPath, "C:/Temp/v.info"), "answer");
        QTEST(m_engine.calls, "calls");
    }
};

QTEST_GUILESS_MAIN(ReportFrontcallsTest)
#include "tst_reportfrontcalls.moc"
