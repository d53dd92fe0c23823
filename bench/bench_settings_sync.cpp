// The synchronisation of a 2 MB settings.ini (2,000 groups of 17 keys) with the server, as the action
// frontcall runs it on the protocol worker:
//   upload:   GETSETTINGS_START and GETSETTINGS_NEXT until DONE (read, clean, upload form, chunks)
//             beside a bare read of the file and its cleaning;
//   download: SETSETTINGS_START, one SETSETTINGS_CHUNK per 30,000 characters and SETSETTINGS_END into an
//             empty local file (marker decoding, cleaning, merge) beside a bare QSettings copy of the same
//             keys from one file into another.
// Target: each within 2x of its baseline.
// Run: build/bench/bench_settings_sync 2>/dev/null

#include "core/settings/inisanitizer.h"
#include "core/settings/settingsdir.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/settingssync.h"
#include "protocol/dispatch/settingstext.h"
#include "protocol/dispatch/settingsuploadstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Times SettingsSync in both directions against simpler work on the same data and prints each
// ratio. One generated text serves as the settings file to upload, as the source of the downloaded
// chunks and as the input of the QSettings copy. All four measurements go through medianMs(),
// whose prepare step rewrites settings.ini before every run, since they share that one path. A
// single SettingsSync object, driven by a stub host, serves all runs.
constexpr int kGroups = 2000;
constexpr int kKeysPerGroup = 17;
// An odd number, so the sorted times have a true middle: index 5 of 0 to 10.
constexpr int kRuns = 11;

// Stands in for the client around SettingsSync: fixed ids, replies dropped, and never a request to
// stop, so no transfer is cut short. elementHandlers() has no object to return a reference to and
// therefore aborts if it is ever called.
class BenchHost : public DispatchHost
{
public:
    QObject *currentController() const override { return nullptr; }
    int currentEnvelopeId() const override { return 1; }
    int currentProcessId() const override { return 1; }
    void sendReplyNow(const QString &) override {}
    DialogElementHandlers &elementHandlers() override { std::abort(); }
    void requestMessageBox(const QString &, const QString &, const QString &, const QString &,
                           const QString &, int) override
    {
    }
    QString serverCodeSet() const override { return QStringLiteral("UTF-8"); }
    bool stopRequested() const override { return false; }
};

// Group and key numbers are zero-padded and unique, giving 34,000 distinct keys. Both places
// marked %1 receive the same number: group 9 is headed [w_form_0009--s_table_0009], and its key 3
// has the width 80 + 9 + 2 = 91.
QString settingsOfTwoMegabytes()
{
    QString text;
    for (int group = 0; group < kGroups; ++group) {
        text += QStringLiteral("[w_form_%1--s_table_%1]\n").arg(group, 4, 10, QLatin1Char('0'));
        for (int key = 0; key < kKeysPerGroup; ++key)
            text += QStringLiteral("column%1Width=%2 visible:true order:%1 label:Spalte-Breite\n")
                        .arg(key, 2, 10, QLatin1Char('0'))
                        .arg(80 + key * 3 + group % 7);
        text += QLatin1Char('\n');
    }
    return text;
}

void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(text.toUtf8());
}

// Only work() is timed. prepare() runs before the clock starts and has to restore everything
// work() changes, or later runs would measure a different task.
double medianMs(const std::function<void()> &prepare, const std::function<void()> &work)
{
    QList<double> times;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The limit is inclusive: 30 ms against a baseline of 15 ms still counts as within 2x.
void report(const char *name, double measured, double baseline)
{
    std::printf("%-10s %8.2f ms   baseline %8.2f ms   ratio %.2f %s\n", name, measured, baseline,
                measured / baseline, measured <= 2 * baseline ? "(within 2x)" : "(ABOVE 2x)");
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Redirects the home, data and temporary folders before Qt is asked for any path, which keeps
    // the benchmark off the user's real settings. The organization and application names below
    // follow the same rule, as Qt builds its per-application folders from them.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KorvelBench"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX5-bench"));
    QDir().mkpath(NYX::settingsDir());

    const QString settings = settingsOfTwoMegabytes();
    const QString settingsPath = NYX::settingsIniPath();
    std::printf("settings.ini: %lld bytes, %d groups of %d keys\n", qint64(settings.toUtf8().size()), kGroups,
                kKeysPerGroup);

    BenchHost host;
    SettingsUploadState upload;
    SettingsSync sync(host, upload);
    const QString action = QStringLiteral("GETSETTINGS_START");

    // Upload
    const auto freshSettings = [&] { writeText(settingsPath, settings); };
    qsizetype uploaded = 0;
    // The first element of each reply is the state and the second the text of that chunk. The loop
    // goes on while the state is MORE, and the last chunk arrives with a different state, so its
    // length is added as well. The total restarts in each run and ends up holding that of the last
    // one.
    const double uploadMs = medianMs(freshSettings, [&] {
        QStringList values = sync.uploadStart(action);
        uploaded = values.at(1).size();
        while (values.at(0) == QLatin1String("MORE")) {
            values = sync.uploadNext();
            uploaded += values.at(1).size();
        }
    });
    const double readMs = medianMs(freshSettings, [&] {
        QFile file(settingsPath);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        const QString clean = NYX::sanitizeIniContent(QString::fromUtf8(file.readAll()));
        // An empty result would mean that the baseline had measured no real work.
        if (clean.isEmpty())
            std::abort();
    });
    // Rounds up: with chunks of 30,000 characters, 65,000 characters give 94,999 / 30,000 = 3.
    std::printf("uploaded %lld characters in %lld chunks\n", qint64(uploaded),
                qint64((uploaded + SettingsText::chunkSize - 1) / SettingsText::chunkSize));
    report("upload", uploadMs, readMs);

    // Download into an empty local file
    const QString marked = SettingsText::uploadText(settings);
    const auto emptyLocal = [&] { writeText(settingsPath, QString()); };
    const double downloadMs = medianMs(emptyLocal, [&] {
        sync.downloadStart();
        // Cuts by position alone, without regard to line ends; mid() shortens the last chunk to
        // what is left.
        for (qsizetype offset = 0; offset < marked.size(); offset += SettingsText::chunkSize)
            sync.downloadChunk(marked.mid(offset, SettingsText::chunkSize));
        sync.downloadEnd(QStringLiteral("SETSETTINGS_END"));
    });
    const QString incomingPath = home.path() + QStringLiteral("/incoming.ini");
    writeText(incomingPath, settings);
    const double copyMs = medianMs(emptyLocal, [&] {
        QSettings local(settingsPath, QSettings::IniFormat);
        const QSettings incoming(incomingPath, QSettings::IniFormat);
        for (const QString &key : incoming.allKeys())
            local.setValue(key, incoming.value(key));
        // Writes the keys to disk within the timed part, as setValue() alone only changes them in
        // memory.
        local.sync();
    });
    if (QSettings(settingsPath, QSettings::IniFormat).allKeys().size() != kGroups * kKeysPerGroup)
        std::printf("download: the local file does not hold every key\n");
    report("download", downloadMs, copyMs);
    return 0;
}
