// Reading schedules: 10 000 rows of XLSX against the time liborcus alone takes to load the
// same workbook (the floor), CSV of 100 000 rows, and the memory each read takes against its
// bound (4 times the file plus a fixed floor).
// Run a Release build: bench_schedule [folder for the files]
// (bench_schedule --read FILE reads one file in a fresh process and prints its peak memory.)
#include "ScheduleFile.h"
#include "ScheduleLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The field is passed with its colon, so the prefix test cannot match a longer name. std::stol
// skips the padding after it and stops at the unit, so "VmRSS:   5120 kB" gives 5120. The result
// is -1 when the file cannot be read or has no such line.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// The shortest run is kept because other load on the machine can only lengthen a run. The time
// includes destroying whatever the callable creates, and with no runs the result stays 1e300.
double bestMs(int runs, const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// A file that cannot be read ends the whole process with status 1, so a failed read never enters a
// timing. The count is that of the first sheet alone.
int rowsOf(const QString& path)
{
    QString error;
    const auto s = schedule::readScheduleFile(path, {}, &error);
    if (!s) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(1);
    }
    return s->sheets.front().rowCount();
}

// One read in this process: the memory it added at its peak.
int readOne(const QString& path)
{
    // VmHWM is the highest resident size since the process began, so the difference is the read's
    // own peak only if nothing larger ran earlier. That is why memoryOf starts a new process for
    // each file.
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const int rows = rowsOf(path);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // memoryOf splits this line at its spaces and picks by position: rows, kilobytes,
    // milliseconds. Both ends must change together.
    std::printf("%d %ld %.1f\n", rows, statusKb("VmHWM:") - before, ms);
    return 0;
}

void memoryOf(const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), path});
    // -1 waits without a time limit, since a large file may take longer than the default.
    child.waitForFinished(-1);
    // A child that fails in rowsOf prints nothing here. value() then gives empty strings, which
    // convert to 0, so the table goes on with the next file.
    const QStringList out = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
    const double mb = double(QFileInfo(path).size()) / (1024 * 1024);
    const double peak = out.value(1).toDouble() / 1024;
    // A 10 MB file is allowed 40 MB plus the floor, which is converted from bytes. The bound is
    // only printed beside the peak, not enforced.
    const double bound = 4 * mb + double(schedule::kCellMemoryFloor) / (1024 * 1024);   // the file and 3 times it in cells
    std::printf("  %-26s %7.1f MB file, %7s rows, %7.1f ms, peak +%7.1f MB = %5.1fx the file (bound %6.1f MB)\n",
                qPrintable(QFileInfo(path).fileName()), mb, qPrintable(out.value(0)), out.value(2).toDouble(), peak,
                mb > 0 ? peak / mb : 0, bound);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == u"--read")
        return readOne(args.at(2));
    const QString folder = args.size() > 1 ? args.at(1) : QDir::temp().filePath(QStringLiteral("tagwright-bench-schedule"));
    QDir().mkpath(folder);
    const QString xlsx = QDir(folder).filePath(QStringLiteral("cables-10000.xlsx"));
    const QString excel = QDir(folder).filePath(QStringLiteral("cables-10000-excel.xlsx"));
    // These three files stand for the whole set: deleting one of them makes the next run write the
    // files again.
    if (!QFileInfo::exists(excel) || !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("tiny-cells.csv")))
        || !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("cables-99999.xlsx")))) {
        std::printf("writing the files into %s\n", qPrintable(folder));
        if (QProcess::execute(QStringLiteral(TW_SYSTEM_PYTHON), {QStringLiteral(TW_MAKE_SCHEDULES), folder, QStringLiteral("bench")}) != 0)
            return 1;
    }
    constexpr int kRuns = 7;
    const std::string excelPath = excel.toStdString();
    // The document is built and destroyed inside the timed callable, as the schedule is in rowsOf,
    // so the two times compare like with like. Its size is the XLSX sheet maximum of rows and
    // columns.
    const double floor = bestMs(kRuns, [&] {
        orcus::spreadsheet::document doc{orcus::spreadsheet::range_size_t{1048576, 16384}};
        orcus::spreadsheet::import_factory factory(doc);
        orcus::orcus_xlsx reader(&factory);
        reader.read_file(excelPath);
    });
    const double ours = bestMs(kRuns, [&] { rowsOf(excel); });
    const double oursOpenpyxl = bestMs(kRuns, [&] { rowsOf(xlsx); });
    std::printf("10 000 rows of XLSX (best of %d):\n", kRuns);
    std::printf("  liborcus loading its document (the floor): %7.1f ms\n", floor);
    std::printf("  read into a schedule, Excel's form:        %7.1f ms = %.2fx the floor\n", ours, ours / floor);
    std::printf("  read into a schedule, openpyxl's form:     %7.1f ms = %.2fx the floor\n", oursOpenpyxl, oursOpenpyxl / floor);
    const QString csv = QDir(folder).filePath(QStringLiteral("cables-100000.csv"));
    std::printf("100 000 rows of CSV: %.1f ms\n", bestMs(3, [&] { rowsOf(csv); }));
    std::printf("memory (each read in a fresh process):\n");
    for (const char* name : {"cables-10000.xlsx", "cables-10000-excel.xlsx", "cables-99999.xlsx", "cables-100000.csv", "tiny-cells.csv"})
        memoryOf(QDir(folder).filePath(QLatin1String(name)));
    return 0;
}
