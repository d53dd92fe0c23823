// nyx-bench: gui
// Report jobs of 10,000 and 20,000 data rows (two levels, ten fields a row, format R), in process, beside
// LibreOffice converting the same output to CSV in one run; the peak resident size at the end.
#include "documents/report/reportgenerator.h"
#include "documents/report/sedparser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// Measures how the time of a report job grows with its data. main() writes one template, then
// generateMs() writes a data file for each run and times ReportGenerator turning the two into an
// .ods file. The data and output files are named after their row count and stay in the temporary
// folder, so readMs() can parse the 20,000-row data again and one soffice process can convert both
// finished reports. The steps therefore depend on their order: jobs first, then the read-only pass
// and the memory figure, and the office conversion last.
constexpr int fieldsPerLevel = 5;
constexpr int runs = 3;

// Puts the text into the markup through arg() without XML escaping, so callers may pass only text
// free of characters such as < and &. The style name ce3 has to match the one that content()
// declares.
QByteArray cell(const QString &text)
{
    return QStringLiteral("<table:table-cell table:style-name=\"ce3\" office:value-type=\"string\"><text:p>%1"
                          "</text:p></table:table-cell>")
        .arg(text)
        .toUtf8();
}

// Level 2 is nested in level 1 by the order of the rows: the first opens P1 and holds the F
// fields, the second opens and closes P2 around the G fields, and the last closes P1.
QByteArray content()
{
    QByteArray first = "<table:table-row>" + cell("[P1[");
    QByteArray second = "<table:table-row>" + cell("[P2[");
    // These names pair with the keys from writeData(), which put the record number between the @
    // and the letter: @F2 here, @7F2 in the data of row 7.
    for (int field = 1; field <= fieldsPerLevel; ++field) {
        first += cell(QStringLiteral("@F%1").arg(field));
        second += cell(QStringLiteral("@G%1").arg(field));
    }
    first += "</table:table-row>";
    second += cell("]P2]") + "</table:table-row>";
    const QByteArray last = "<table:table-row>" + cell("]P1]") + "</table:table-row>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
           "office:version=\"1.3\">"
           "<office:automatic-styles><style:style style:name=\"ce3\" style:family=\"table-cell\">"
           "<style:table-cell-properties fo:border=\"none\"/></style:style></office:automatic-styles>"
           "<office:body><office:spreadsheet><table:table table:name=\"T\"><table:table-column/>" +
           first + second + last +
           "</table:table></office:spreadsheet></office:body></office:document-content>";
}

// Builds the smallest package the job needs: the type entry, the content and the manifest. The
// media type string is shared, because OpenDocument expects the mimetype entry and the manifest's
// root entry to agree.
bool writeTemplate(const QString &path)
{
    const QByteArray mediaType = "application/vnd.oasis.opendocument.spreadsheet";
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" +
        mediaType +
        "\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    const QList<QPair<QString, QByteArray>> entries{
        {"mimetype", mediaType}, {"content.xml", content()}, {"META-INF/manifest.xml", manifest}};
    // The order of the list matters: OpenDocument wants mimetype as the first entry and
    // uncompressed, hence method 0 for it and deflate for the others. Each QuaZipFile closes its
    // entry when it leaves the loop body, before the next one opens, as the archive can write only
    // one entry at a time.
    for (const auto &[name, data] : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0,
                       name == "mimetype" ? 0 : Z_DEFLATED))
            return false;
        file.write(data);
    }
    zip.close();
    // Closing writes the archive's central directory, so the error state is read only afterwards
    // and covers that step too.
    return zip.getZipError() == ZIP_OK;
}

// Each row becomes ten lines, five for level 1 and five for its single level 2 record. Row 7,
// field 2 gives "@7F2%R/ 7.222,5@#" and "@7_1G2%/Text 7-2@#"; 20,000 rows make 200,000 lines. The
// stream is declared after the file, so it is destroyed first and flushes its buffer while the
// file is still open.
bool writeData(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    for (int row = 1; row <= rows; ++row) {
        for (int field = 1; field <= fieldsPerLevel; ++field)
            out << '@' << row << 'F' << field << "%R/ " << row << '.'
                << QString::number(field * 111).rightJustified(3, '0') << ",5@#\n";
        for (int field = 1; field <= fieldsPerLevel; ++field)
            out << '@' << row << "_1G" << field << "%/Text " << row << '-' << field << "@#\n";
    }
    return true;
}

// Linux reports ru_maxrss in KiB, so dividing by 1024 gives MiB. It is a high-water mark for this
// process since its start and never falls, so it reflects the largest job so far.
double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Reading the data file alone, as the job reads it.
double readMs(const QString &folder, const QString &data)
{
    QElapsedTimer timer;
    timer.start();
    SedParser sed(folder, data);
    sed.readHeader(QStringLiteral("ods"));
    int rows = 0;
    while (sed.readNextRow(QStringLiteral("ods")))
        ++rows;
    // This second header read lies inside the measured time, as does constructing the parser.
    sed.readHeader(QStringLiteral("ods"));
    return timer.nsecsElapsed() / 1e6;
}

// Writing the data file happens before the clock starts and is not counted; constructing the
// generator is. All names are relative to the folder, and a failure ends the program, so no time
// of a failed job is returned.
double generateMs(const QString &folder, int rows)
{
    const QString data = QStringLiteral("rows%1.sed").arg(rows);
    const QString output = QStringLiteral("rows%1.ods").arg(rows);
    if (!writeData(folder + '/' + data, rows))
        qFatal("cannot write the data file");
    QElapsedTimer timer;
    timer.start();
    ReportGenerator generator(folder, QStringLiteral("Liste.ods"), data, output);
    if (!generator.generate())
        qFatal("the report job failed");
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!writeTemplate(folder.filePath("Liste.ods")))
        qFatal("cannot write the template");

    generateMs(folder.path(), 100); // warm-up
    // The best of a few runs: other work on the machine only ever adds time.
    const auto best = [&](int rows) {
        double fastest = generateMs(folder.path(), rows);
        for (int run = 1; run < runs; ++run)
            fastest = std::min(fastest, generateMs(folder.path(), rows));
        return fastest;
    };
    const double ten = best(10000);
    const double twenty = best(20000);
    std::printf("data file of 20000 rows read alone: %8.1f ms\n",
                readMs(folder.path(), QStringLiteral("rows20000.sed")));
    std::printf("report job, 10000 rows x 10 fields: %8.1f ms (best of %d)\n", ten, runs);
    // A ratio near 2 means the time grows in proportion to the rows; 900 ms after 400 ms would
    // print 2.25.
    std::printf("report job, 20000 rows x 10 fields: %8.1f ms (best of %d; %.2f x of 10000)\n", twenty, runs,
                twenty / ten);
    std::printf("peak resident size: %.1f MiB\n", peakResidentMiB());
    if (app.arguments().contains(QStringLiteral("--jobs-only")))
        return 0;

    // A profile folder of its own keeps soffice from handing the work to an instance already
    // running under the user's profile, which would spoil the timing.
    QTemporaryDir profile;
    QElapsedTimer timer;
    timer.start();
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                  folder.filePath("csv"), folder.filePath("rows10000.ods"),
                  folder.filePath("rows20000.ods")});
    // Waits up to ten minutes. A soffice that cannot be started also makes waitForFinished()
    // return false, so the exit code is looked at only after a real end.
    if (!office.waitForFinished(600000) || office.exitCode() != 0) {
        std::printf("soffice --convert-to csv failed: %s\n", office.readAllStandardError().constData());
        return 1;
    }
    const double officeMs = timer.nsecsElapsed() / 1e6;
    QFile csv(folder.filePath("csv/rows20000.csv"));
    // The clock has been read by now, so counting lines costs nothing in the result. A missing CSV
    // file shows as -1 lines instead of 0.
    const qint64 lines = csv.open(QIODevice::ReadOnly) ? csv.readAll().count('\n') : -1;
    std::printf("soffice --convert-to csv of both outputs (one run): %8.1f ms, %lld lines for 20000 rows\n",
                officeMs, static_cast<long long>(lines));
    return 0;
}
