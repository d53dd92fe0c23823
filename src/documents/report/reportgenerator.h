#pragma once

#include <QObject>
#include <QString>

#include <memory>

class CellStyles;
class OdfDocument;
class QDomElement;
class QDomNode;
class QDomText;
class QTemporaryDir;
class ReportPictures;
struct ReportDiagram;
class SedParser;

// One report job: fills an OpenDocument template of the exchange folder with the data file beside it and
// writes the result into the exchange folder under the output's file name. Works in a folder of its own
// inside the exchange folder, so jobs running at the same time never meet; the folder goes with the job.
// Runs on the calling thread to its end; only the diagram step waits for the GUI thread.
class ReportGenerator : public QObject
{
    Q_OBJECT
public:
    // The three names as the program sent them: only their file-name parts count.
    ReportGenerator(const QString &exchangeFolder, const QString &templatePath, const QString &dataPath,
                    const QString &outputPath);
    ~ReportGenerator() override;

    // True when the output was written. A failure leaves one failure line in the log and the output as
    // it was.
    bool generate();

    QString workingDirectory() const;

private:
    bool prepareWorkDir();
    // The filled copies of the level-1 block, one per data row, as XML text (UTF-8).
    QByteArray buildRows();
    void expandRowBlocks(int a, int b, int c, int d, QDomElement root);
    int fillRowValues(const QString &prefix, int depth, int level, QDomNode element);
    void fillRowText(QDomText text, const QString &prefix);
    void fillHeaderValues(QDomNode node);
    void applyEndingRules(QDomNode text, const QString &full);
    void replaceVarsInStylesFile();
    void insertDataPicture(QDomElement frame, const QString &prefix);
    ReportDiagram readDiagram(const QString &key) const;
    bool insertDiagram(QDomNode text, const QString &key);
    bool isBlockElement(const QDomNode &node) const;

    QString m_exchangeFolder;
    QString m_templateName;
    QString m_dataName;
    QString m_outputName;
    QString m_documentKind;
    std::unique_ptr<QTemporaryDir> m_workDir;
    std::unique_ptr<OdfDocument> m_document;
    std::unique_ptr<SedParser> m_sed;
    std::unique_ptr<CellStyles> m_cellStyles;
    std::unique_ptr<ReportPictures> m_pictures;
};
