// nyx-bench: gui
// The step after a form's show on a form of 1,000 fields (a label field heading every tenth row): with an
// empty visibility group, and with a saved hide-column value for every field (every other one hidden).
// Both in one run, each on fresh forms; the second should stay within twice the first and under 20 ms.
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int fieldCount = 1000;
constexpr int runs = 7;
constexpr int fieldsPerGrid = 50;

QString columnName(int id)
{
    return id % 10 == 0 ? QStringLiteral("txx_%1").arg(id) : QStringLiteral("f%1").arg(id);
}

QDomDocument generatedForm()
{
    QString xml = QStringLiteral("<Form name=\"f_bench\" width=\"80\" height=\"%1\">").arg(fieldsPerGrid);
    QString links;
    for (int id = 0; id < fieldCount; ++id) {
        if (id % fieldsPerGrid == 0)
            xml += QStringLiteral("<Grid>");
        const QString widget = id % 10 == 0 ? QStringLiteral("Label") : QStringLiteral("Edit");
        xml +=
            QStringLiteral("<FormField name=\"formonly.%1\" colName=\"%1\" sqlTabName=\"formonly\" "
                           "sqlType=\"CHAR(20)\" fieldId=\"%2\" tabIndex=\"%3\"><%4 width=\"20\" posX=\"0\" "
                           "posY=\"%5\" gridWidth=\"20\"/></FormField>")
                .arg(columnName(id))
                .arg(id)
                .arg(id + 1)
                .arg(widget)
                .arg(id % fieldsPerGrid);
        links += QStringLiteral("<Link colName=\"%1\" fieldIdRef=\"%2\"/>").arg(columnName(id)).arg(id);
        if (id % fieldsPerGrid == fieldsPerGrid - 1)
            xml += QStringLiteral("</Grid>");
    }
    xml += QStringLiteral("<RecordView tabName=\"formonly\">%1</RecordView></Form>").arg(links);
    QDomDocument document;
    if (!document.setContent(xml))
        qFatal("generated form does not parse");
    return document;
}

// The median and best time of the show step over fresh forms, with or without saved values.
std::pair<double, double> measure(const QDomDocument &layout, bool saved)
{
    NYX::clearSettingsIni();
    if (saved) {
        QVariantHash values;
        for (int id = 0; id < fieldCount; ++id)
            values.insert(columnName(id) + QStringLiteral("/hideColumn"), QString::number(id % 2));
        NYX::writeSettingsGroup(QStringLiteral("f_bench"), values);
    }
    QList<double> milliseconds;
    for (int run = 0; run < runs; ++run) {
        ScreenHandler handler;
        handler.setIdentity(1, 100);
        handler.createWindow(QStringLiteral("w_bench"), QString(), 0, 0, 100, 100, QStringLiteral("f_bench"),
                             QStringLiteral("2"));
        FglForm *form = handler.currentForm();
        form->setFormLayout(layout);
        QElapsedTimer timer;
        timer.start();
        form->runShowStep();
        milliseconds.append(double(timer.nsecsElapsed()) / 1e6);
        delete form;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    return {milliseconds.at(runs / 2), milliseconds.first()};
}

} // namespace

class BenchFormShowVisibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyGroupAgainstSavedValues()
    {
        const QDomDocument layout = generatedForm();
        const auto [emptyMedian, emptyBest] = measure(layout, false);
        const auto [savedMedian, savedBest] = measure(layout, true);
        qInfo("%d fields, empty visibility group: median %7.2f ms  best %7.2f ms", fieldCount, emptyMedian,
              emptyBest);
        qInfo("%d fields, %d saved values:       median %7.2f ms  best %7.2f ms  (%.2fx)", fieldCount,
              fieldCount, savedMedian, savedBest, emptyMedian > 0 ? savedMedian / emptyMedian : 0.0);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings go to a folder of the run's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("LOCALAPPDATA", (home.path() + QStringLiteral("/localappdata")).toUtf8());
    QApplication app(argc, argv);
    BenchFormShowVisibility bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_form_show_visibility.moc"
