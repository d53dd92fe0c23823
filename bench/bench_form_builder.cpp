// nyx-bench: gui
// Build time of generated form layouts (a label and an input field per row) laid out on a form window,
// for 50, 500 and 1,000 fields, for 1,000 fields of which two share a field id, and for 500 fields on a
// window that carries the built-in style sheet.
#include "forms/fglform.h"
#include "forms/styles/defaultstylesheet.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace {

constexpr int runsPerSize = 7;
constexpr int fieldsPerGrid = 50;

// A form of `fields` fields in grids of fieldsPerGrid rows; with duplicateId the last field repeats the
// id of the first.
QDomDocument generatedForm(int fields, bool duplicateId)
{
    QString xml = QStringLiteral("<Form name=\"bench\" width=\"80\" height=\"%1\">").arg(fields);
    for (int id = 0; id < fields; ++id) {
        if (id % fieldsPerGrid == 0)
            xml += QStringLiteral("<Grid>");
        const int row = id % fieldsPerGrid;
        const int fieldId = duplicateId && id == fields - 1 ? 0 : id;
        const QString kind = id % 10 == 9 ? QStringLiteral("DateEdit") : QStringLiteral("Edit");
        const QString sqlType = id % 10 == 9 ? QStringLiteral("DATE") : QStringLiteral("CHAR(20)");
        xml += QStringLiteral("<Label text=\"Feld %1:\" posX=\"0\" posY=\"%2\" gridWidth=\"10\"/>")
                   .arg(id)
                   .arg(row);
        xml += QStringLiteral("<FormField name=\"t.f%1\" colName=\"f%1\" sqlTabName=\"t\" sqlType=\"%2\" "
                              "fieldId=\"%3\" tabIndex=\"%4\"><%5 width=\"20\" posX=\"11\" posY=\"%6\" "
                              "gridWidth=\"20\"/></FormField>")
                   .arg(id)
                   .arg(sqlType)
                   .arg(fieldId)
                   .arg(id + 1)
                   .arg(kind)
                   .arg(row);
        if (id % fieldsPerGrid == fieldsPerGrid - 1 || id == fields - 1)
            xml += QStringLiteral("</Grid>");
    }
    xml += QStringLiteral("</Form>");
    QDomDocument document;
    if (!document.setContent(xml))
        qFatal("generated form does not parse");
    return document;
}

// With styled, the form carries the built-in style sheet first, as every program window does.
void measure(int fields, bool duplicateId, bool styled = false)
{
    const QDomDocument document = generatedForm(fields, duplicateId);
    const QString styleSheet = styled ? defaultStyleSheet() : QString();
    if (styled)
        QVERIFY(!styleSheet.isEmpty());
    QList<double> milliseconds;
    for (int run = 0; run < runsPerSize; ++run) {
        FglForm form(QStringLiteral("w_bench"));
        form.setStyleSheet(styleSheet);
        QElapsedTimer timer;
        timer.start();
        form.setFormLayout(document);
        milliseconds.append(double(timer.nsecsElapsed()) / 1e6);
        QCOMPARE(form.formFields.size(), fields);
        QCOMPARE(form.fieldWidgets.size(), fields);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    qInfo("%5d fields%-22s median %8.2f ms   best %8.2f ms   worst %8.2f ms", fields,
          duplicateId ? " (duplicate id)"
          : styled    ? " (built-in style)"
                      : "",
          milliseconds.at(runsPerSize / 2), milliseconds.first(), milliseconds.last());
}

} // namespace

class BenchFormBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields50() { measure(50, false); }
    void fields500() { measure(500, false); }
    void fields1000() { measure(1000, false); }
    void fields1000DuplicateId() { measure(1000, true); }
    void fields500Styled() { measure(500, false, true); }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchFormBuilder bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_form_builder.moc"
