// nyx-bench: gui
//
// Table copy and layout restore, each against the least work the same result needs:
//  1. "&Copy table" of 20,000 rows x 8 columns (TableView::copyTable) against joining the stored texts of
//     the model with tabs and line feeds and putting them on the clipboard.
//  2. Restoring the saved layout of a 50-column table from a settings.ini of 5,000 other keys
//     (TableView::restorePersistentSettings: state, widths, sort arrow) against QHeaderView::restoreState
//     plus one readSettingsGroup of the form's group.
// Target: at most 1.5 times the baseline each. Settings live in a temporary folder.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_table_layout

#include "core/settings/settingsini.h"
#include "widgets/fields/label.h"
#include "widgets/formwindowinfo.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Two benchmarks run one after the other in a single QApplication, and each ends in a line with
// the two medians and their ratio. The Table helper wires model, proxy, view and labels alike for
// both sides, so that only the timed calls differ. The copy benchmark keeps one table for its
// runs, while the restore benchmark builds new ones, because a restore changes the header it works
// on. There the order of steps matters: the other groups and the saved layout must be in the
// settings before the first timed restore.
constexpr int kCopyRows = 20000;
constexpr int kCopyColumns = 8;
constexpr int kLayoutColumns = 50;
constexpr int kOtherKeys = 5000;
constexpr int kRuns = 7;
constexpr int kRestoresPerRun = 100;
const QString kGroup = QStringLiteral("f_bench");
const QString kTableName = QStringLiteral("s_bench");

// Parent widget of the tables with fixed answers to the form questions. settingsKey() returns the
// same group that benchLayoutRestore writes by hand and the baseline reads back, so both sides
// work on the same stored keys.
class BenchForm : public QWidget, public FormWindowInfo
{
public:
    QString settingsKey() const override { return kGroup; }
    QString formName() const override { return kGroup; }
    bool isInContainer() const override { return false; }
    bool isTabHosted() const override { return false; }
    const ScreenControllerInfo *screenController() const override { return nullptr; }
};

struct Table
{
    // Plain pointers: the objects are created under the form and belong to it. Destroying a Table
    // deletes neither view nor model, and the form must live as long as the Table is used.
    TableView *view = nullptr;
    TableModel *model = nullptr;

    Table(BenchForm *form, int rows, int columns)
    {
        model = new TableModel(rows, columns, form);
        view = new TableView(form);
        view->setTableName(kTableName);
        auto *proxy = new MyFilter(form);
        proxy->setSourceModel(model);
        view->setModel(proxy);
        // The view only gets the proxy through setModel, so the source model has to be told
        // separately which view it serves.
        model->setTableView(view);
        for (int col = 0; col < columns; ++col) {
            view->setColumnName(col, QStringLiteral("col%1").arg(col));
            auto *label = new Label(view);
            label->setObjectName(QStringLiteral("h_col%1").arg(col));
            label->setText(QStringLiteral("Spalte %1").arg(col));
            view->setColumnLabel(col, label);
            // The starting width of 80 differs from the saved widths, which begin at 90, so a
            // restore has real changes to make.
            view->horizontalHeader()->resizeSection(col, 80);
        }
        view->setInputEnabled(false);
        view->setEnabled(true);
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // The list is taken by value, so sorting leaves the caller's order alone. Seven runs give
    // index 7 / 2 = 3, the fourth smallest, which one slow run cannot shift far. The list must not
    // be empty.
    return values.at(values.size() / 2);
}

void report(const char *what, const QList<double> &measured, const QList<double> &baseline)
{
    const double ours = median(measured);
    const double base = median(baseline);
    // The ratio is taken between the medians, not run by run: 12 ms against 10 ms prints 1.20. A
    // baseline of 0 prints 0.00 instead of dividing by zero.
    std::printf("%-60s %8.2f ms   baseline %8.2f ms   ratio %.2f\n", what, ours, base, base > 0 ? ours / base : 0.0);
}

void benchCopyTable()
{
    BenchForm form;
    // Starts without rows; setRows below brings in all 20,000 before the first timer starts.
    Table table(&form, 0, kCopyColumns);
    QList<QStringList> rows;
    rows.reserve(kCopyRows);
    for (int r = 0; r < kCopyRows; ++r) {
        QStringList row;
        for (int c = 0; c < kCopyColumns; ++c)
            row.append(QStringLiteral("Wert %1/%2").arg(r).arg(c));
        rows.append(row);
    }
    table.view->setRows(rows);
    QClipboard *clipboard = QGuiApplication::clipboard();

    QList<double> ours;
    QList<double> baseline;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        table.view->copyTable();
        ours.append(timer.nsecsElapsed() / 1e6);

        timer.restart();
        QString text;
        // Tabs stand only between cells, so 8 columns give 7 tabs, and each row ends in a line
        // feed, the last one too. The cells come straight from the source model, without the
        // proxy. Setting the clipboard stays inside the timed part, as it is part of the result
        // being compared.
        for (int r = 0; r < table.model->rowCount(); ++r) {
            for (int c = 0; c < kCopyColumns; ++c) {
                if (c > 0)
                    text += QLatin1Char('\t');
                text += table.model->index(r, c).data(TableModel::RawTextRole).toString();
            }
            text += QLatin1Char('\n');
        }
        clipboard->setText(text);
        baseline.append(timer.nsecsElapsed() / 1e6);
    }
    report("copyTable 20,000 x 8", ours, baseline);
}

void benchLayoutRestore()
{
    // 5,000 keys of other forms, then one saved layout of the table.
    for (int group = 0; group < kOtherKeys / 50; ++group) {
        // 5,000 / 50 makes 100 groups of 50 keys. Key 7, for example, is stored as
        // s_other/h_7/columnWidth with the text 67.
        QVariantHash keys;
        for (int key = 0; key < 50; ++key)
            keys.insert(QStringLiteral("s_other/h_%1/columnWidth").arg(key), QString::number(60 + key));
        NYX::writeSettingsGroup(QStringLiteral("f_other_%1").arg(group), keys);
    }
    QByteArray state;
    {
        BenchForm form;
        Table table(&form, 5, kLayoutColumns);
        // Runs before any section is moved or resized, so it cannot undo the layout that the next
        // lines build.
        table.view->restorePersistentSettings();
        for (int col = 0; col < kLayoutColumns; col += 2)
            table.view->horizontalHeader()->moveSection(col, kLayoutColumns - 1);
        // resizeSection takes logical indexes, so the moves made before do not matter here: column
        // 10 gets 100 pixels wherever it now stands. moveSection above takes visual positions
        // instead. Its first step puts column 0 last, and the second then moves position 2, which
        // by now holds column 3.
        for (int col = 0; col < kLayoutColumns; ++col)
            table.view->horizontalHeader()->resizeSection(col, 90 + col);
        table.view->flushColumnWidths();
        state = table.view->horizontalHeader()->saveState();
        // The state is the same byte array that the baseline later passes to restoreState, so both
        // sides should end in the same column order. The state, column count and signature carry
        // the table name as prefix; the two sort keys stand directly in the group.
        NYX::writeSettingsGroup(kGroup, {{kTableName + QStringLiteral("/state"), state},
                                         {kTableName + QStringLiteral("/columnCount"), QString::number(kLayoutColumns)},
                                         {kTableName + QStringLiteral("/schemaSignature"), table.view->schemaSignature()},
                                         {QStringLiteral("sortIndicator"), QStringLiteral("ASC")},
                                         {QStringLiteral("sortLogicalIndex"), QStringLiteral("3")}});
    }

    // Each restore needs a fresh table: a batch of them is made first, then restored one after the other.
    QList<double> ours;
    QList<double> baseline;
    for (int run = 0; run < kRuns; ++run) {
        // All 200 tables of a run hang under this form and are deleted with it when the run ends,
        // outside the timed parts.
        BenchForm form;
        std::vector<std::unique_ptr<Table>> restored;
        std::vector<std::unique_ptr<Table>> plain;
        for (int i = 0; i < kRestoresPerRun; ++i) {
            restored.push_back(std::make_unique<Table>(&form, 5, kLayoutColumns));
            plain.push_back(std::make_unique<Table>(&form, 5, kLayoutColumns));
        }
        // One of ours, then one of the baseline, and so on: both meet the caches alike.
        qint64 oursNs = 0;
        qint64 baselineNs = 0;
        qsizetype keys = 0;
        QElapsedTimer timer;
        for (int i = 0; i < kRestoresPerRun; ++i) {
            timer.start();
            restored.at(i)->view->restorePersistentSettings();
            oursNs += timer.nsecsElapsed();
            timer.start();
            plain.at(i)->view->horizontalHeader()->restoreState(state);
            // Adding up the sizes uses the result of the read and lets the check below notice a
            // group that came back empty.
            keys += NYX::readSettingsGroup(kGroup).size();
            baselineNs += timer.nsecsElapsed();
        }
        ours.append(oursNs / 1e6 / kRestoresPerRun);
        baseline.append(baselineNs / 1e6 / kRestoresPerRun);
        // Compares which column stands at the last visual position, 49, in the first table of each
        // side. A difference is only printed; the measurement goes on.
        if (keys == 0 || restored.front()->view->horizontalHeader()->logicalIndex(kLayoutColumns - 1) !=
                             plain.front()->view->horizontalHeader()->logicalIndex(kLayoutColumns - 1))
            std::printf("restore differs from the baseline\n");
    }
    report("restore 50 columns, settings.ini of 5,000 keys", ours, baseline);
}

} // namespace

int main(int argc, char **argv)
{
    // The folder and the variables come before QApplication, so that whatever looks up these paths
    // during startup already finds the temporary ones. Being declared first, the folder is also
    // removed last, after the application object is gone.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("TMPDIR", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchCopyTable();
    benchLayoutRestore();
    return 0;
}
