// nyx-bench: gui
//
// The screen controller's side of a DISPLAY ARRAY of 20,000 rows x 8 columns: the statement's options,
// the screen record, one setArrayBuffer per row between beginArrayRows and endArrayRows (as the protocol
// engine hands a ROWS element over in one queued call) and the wait for input, on a shown window, until
// the table has painted. The protocol side (framing, parsing, queueing)
// is measured end to end by bench_display_array.py.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_array_commands

#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/events/fglevent.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Used for the rows built, the ARRCOUNT and MAXARRSIZE options and the printed figure, so these
// stay in step. The column count of 8 is not a constant: kForm, rowValues and the output text each
// carry it.
constexpr int kRows = 20000;
constexpr int kRuns = 5;

// The fieldId values 0 to 7 follow the order in which rowValues lists its values, so a column
// added here needs a value at the same place there. The tabName is also the part before ".*" in
// the record name main passes.
const char kForm[] = R"X(<Form name="f_auftrag" width="100" height="17"><Grid width="100" height="16">
<Table tabName="s_auftrag" pageSize="15">
<TableColumn name="s_auftrag.nr" colName="nr" sqlType="INTEGER" fieldId="0"><Edit width="8"/></TableColumn>
<TableColumn name="s_auftrag.kunde" colName="kunde" sqlType="CHAR(30)" fieldId="1"><Edit width="20"/></TableColumn>
<TableColumn name="s_auftrag.ort" colName="ort" sqlType="CHAR(20)" fieldId="2"><Edit width="12"/></TableColumn>
<TableColumn name="s_auftrag.datum" colName="datum" sqlType="DATE" fieldId="3"><Edit width="10"/></TableColumn>
<TableColumn name="s_auftrag.betrag" colName="betrag" sqlType="DECIMAL(12,2)" fieldId="4"><Edit width="12"/></TableColumn>
<TableColumn name="s_auftrag.menge" colName="menge" sqlType="SMALLINT" fieldId="5"><Edit width="6"/></TableColumn>
<TableColumn name="s_auftrag.status" colName="status" sqlType="CHAR(10)" fieldId="6"><Edit width="8"/></TableColumn>
<TableColumn name="s_auftrag.text" colName="text" sqlType="CHAR(60)" fieldId="7"><Edit width="30"/></TableColumn>
</Table></Grid></Form>)X";

// Builds the eight values of a row from n alone, so every run shows the same data. For n = 100:
// "100", "Kunde 100", "Ort 3", "17.05.2026", "300.00", "100", "offen" and "Auftrag Nummer 100 mit
// Text". The day stays within 1 to 28, which makes the date valid in every month.
QStringList rowValues(int n)
{
    return {QString::number(n),
            QStringLiteral("Kunde %1").arg(n),
            QStringLiteral("Ort %1").arg(n % 97),
            QStringLiteral("%1.%2.2026")
                .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                .arg(n % 12 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1.%2").arg(n * 3).arg(n % 100, 2, 10, QLatin1Char('0')),
            QString::number(n % 500),
            QStringLiteral("offen"),
            QStringLiteral("Auftrag Nummer %1 mit Text").arg(n)};
}

// Takes a copy because it sorts. With 5 values the result is index 2, the true middle; an even
// count would give the upper of the two middle values. The list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fgl::registerEventMetaTypes();
    // Built once ahead of all runs, so making the strings is not part of any time.
    QList<QStringList> rows;
    for (int n = 1; n <= kRows; ++n)
        rows.append(rowValues(n));

    QList<double> times;
    for (int run = 0; run < kRuns; ++run) {
        // A new handler for each run, so no window or row of the previous run is carried over.
        auto handler = std::make_unique<ScreenHandler>();
        handler->setIdentity(1, 100);
        handler->createWindow(QStringLiteral("dummy_korvel"), QString(), 0, 0, 100, 100, QString(),
                              QStringLiteral("1"));
        handler->createWindow(QStringLiteral("w_auftrag"));
        handler->handleXMLForm(QStringLiteral("f_auftrag"), QString::fromLatin1(kForm), false);
        handler->displayForm(QStringLiteral("f_auftrag"));
        // The empty form is shown and its events are handled before the clock starts, which keeps
        // the first display out of the result.
        handler->currentForm()->show();
        QCoreApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        const QString type = QStringLiteral("DISPLAYARRAY");
        handler->setFormOpts(type, true, 0);
        handler->setFormOpts(type, QStringLiteral("ARRCOUNT"), kRows);
        handler->setFormOpts(type, QStringLiteral("MAXARRSIZE"), kRows);
        handler->setScreenRecordEnabled(QStringLiteral("s_auftrag.*"), true, false);
        handler->clearArrayColors(QStringLiteral("s_auftrag.*"));
        handler->beginArrayRows();
        // Rows count from 0 while the values count from 1: row 0 shows number 1.
        for (int row = 0; row < kRows; ++row)
            handler->setArrayBuffer(row, QStringLiteral("s_auftrag.*"), rows.at(row));
        handler->endArrayRows();
        handler->waitForEvent();
        // Widgets repaint through events, so the clock may only be read after this call; otherwise
        // the painting would be missing from the time.
        QCoreApplication::processEvents();
        times.append(timer.nsecsElapsed() / 1e6);
        // Closing comes after the time is taken and is not measured.
        handler->closeAllWindows();
    }
    std::printf("DISPLAY ARRAY %d rows x 8 columns, controller side (options, rows, wait) -> painted: "
                "median %.1f ms (min %.1f)\n",
                kRows, median(times), *std::min_element(times.begin(), times.end()));
    return 0;
}
