// nyx-bench: gui
//
// The overlays on every key:
//  1. Universal search: UniversalSearch::updateResults over 10,000 navigation entries, for a query that
//     matches nothing and one that only the last entry matches, against a bare loop of
//     QString::contains(query, Qt::CaseInsensitive) over the same fields (title, group, program).
//  2. Autocomplete: a 5,000-record answer from BackgroundClient::handleResponse to the shown popup (ten
//     rows, placed under the field), against QJsonDocument::fromJson of the same body.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_overlays 2>/dev/null

#include "benchtiming.h"
#include "assist/autocomplete/autocompletemanager.h"
#include "assist/autocomplete/autocompletepopup.h"
#include "assist/search/universalsearch.h"
#include "protocol/background/backgroundclient.h"
#include "screen/screenhandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kEntries = 10000;
constexpr int kRecords = 5000;
constexpr int kRuns = 41;

// The bare loop's own copy of the three fields that each navigation entry hands to the search.
struct Entry
{
    QString title;
    QString group;
    QString program;
};

// Counts entries, not fields: the || chain stops at the first field that matches, so an entry with
// hits in both title and program adds one.
int bareMatches(const std::vector<Entry> &entries, const QString &query)
{
    int found = 0;
    for (const Entry &entry : entries) {
        if (entry.title.contains(query, Qt::CaseInsensitive) ||
            entry.group.contains(query, Qt::CaseInsensitive) ||
            entry.program.contains(query, Qt::CaseInsensitive)) {
            // Counting before comparing ends the scan on the hit that reaches the limit, so the
            // baseline does not go on past as many hits as the popup shows.
            if (++found >= UniversalSearch::maximumShown)
                break;
        }
    }
    return found;
}

// Fills the search and the plain vector with the same entries in the same order, so that both
// timings cover the same text.
void benchUniversalSearch()
{
    UniversalSearch search;
    std::vector<Entry> entries;
    for (int n = 0; n < kEntries; ++n) {
        Entry entry{QStringLiteral("Programm %1 Auftragsbearbeitung").arg(n), QStringLiteral("Verkauf"),
                    QStringLiteral("m_auftrag_%1").arg(n)};
        // Replaced before either side receives it, so "inventur" is found nowhere in the first
        // 9,999 entries. The bare loop then makes 9,999 * 3 + 1 = 29,998 contains calls, the last
        // one hitting the title; "zzzq" costs the full 30,000.
        if (n == kEntries - 1)
            entry = {QStringLiteral("Sonderfall Inventur"), QStringLiteral("Lager"),
                     QStringLiteral("l_inventur")};
        // The argument order here is program, title, group, while Entry holds title, group,
        // program.
        search.addNavigationItem(entry.program, entry.title, entry.group);
        entries.push_back(entry);
    }
    for (const QString &query : {QStringLiteral("zzzq"), QStringLiteral("inventur")}) {
        // Uses the result of the bare loop; printed as sink > 0, it gives 0 for "zzzq" and 1 for
        // "inventur".
        int sink = 0;
        const double bare = Bench::medianMs(kRuns, [&] { sink += bareMatches(entries, query); });
        const double popup = Bench::medianMs(kRuns, [&] { search.updateResults(query); });
        std::printf("updateResults  query %-10s  %7.3f ms   bare contains loop %7.3f ms   ratio %.2f  (rows "
                    "%d, %d)\n",
                    qPrintable(query), popup, bare, popup / bare, search.resultModel()->rowCount(), sink > 0);
    }
}

void benchAutocomplete()
{
    // Declared before the window, so it outlives the window and the field that is registered with
    // it.
    ScreenHandler handler;
    QWidget window;
    window.resize(300, 80);
    auto *field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 24);
    window.show();
    window.activateWindow();
    field->setFocus();
    QApplication::processEvents();
    // The popup is looked up by field, so the field is enabled first.
    AutocompleteManager::instance()->enableAutocomplete(field, QStringLiteral("kunden"), &handler);
    AutocompletePopup *popup = AutocompleteManager::instance()->popupFor(field);

    QJsonArray records;
    for (int n = 0; n < kRecords; ++n)
        records.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("K%1").arg(n)},
                                   {QStringLiteral("display"), QStringLiteral("Kunde %1 Musterstadt").arg(n)},
                                   {QStringLiteral("secondary"), QString::number(4000 + n)}});
    // Held as a QString for handleResponse; the baseline therefore converts it to UTF-8 inside its
    // timed part.
    const QString body = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("results"), records}}).toJson(QJsonDocument::Compact));

    int sink = 0;
    const double bare = Bench::medianMs(kRuns, [&] { sink += QJsonDocument::fromJson(body.toUtf8()).object().size(); });
    field->setText(QStringLiteral("Kunde"));
    const double shown = Bench::medianMs(kRuns, [&] {
        // Called directly, which keeps the wait for the debounce timer out of the figure; the time
        // covers issuing the request as well as handling the answer.
        popup->onDebounceTimeout(); // the request of this key (answered by the matching type)
        BackgroundClient::instance()->handleResponse(&handler, QStringLiteral("autocomplete"),
                                                     QStringLiteral("OK"), body);
    });
    std::printf(
        "autocomplete   %d records to shown popup %7.3f ms   fromJson %7.3f ms   ratio %.2f  (rows %d, "
        "visible %d)\n",
        kRecords, shown, bare, shown / bare, int(popup->list()->count()), popup->isVisible());
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the benchmarks create any widget.
    QApplication application(argc, argv);
    benchUniversalSearch();
    benchAutocomplete();
    return 0;
}
