// 10 000 rows of XLSX made into a PDF of cable flags (a pair a row, 20 000 pages), against two
// floors: liborcus loading the same rows into its document, and a bare cairo loop writing
// the same pages (sizes, font, texts and their places) with nothing of ours around it. Each
// stage of our run is timed on its own too, so that the report says where the time goes.
// Run a Release build: bench_import [folder for the files]
// (bench_import --repeat whole|pdf|bare|bare-lines N [folder] runs one part N times, for a
// profiler;
// bench_import --keep [folder] leaves both PDFs there, flags-ours.pdf and flags-bare.pdf.)
#include "Allocator.h"
#include "BareCairo.h"
#include "ColumnMap.h"
#include "PdfExport.h"
#include "PreparedReport.h"
#include "ReportModel.h"
#include "ScheduleFile.h"
#include "ScheduleImport.h"
#include "Units.h"

#include <QBuffer>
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
#include <functional>
#include <memory>

namespace {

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

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

schedule::Schedule readOrFail(const QString& path)
{
    QString error;
    auto s = schedule::readScheduleFile(path, {}, &error);
    if (!s)
        fail(error);
    return std::move(*s);
}

void loadWithOrcus(const std::string& path)
{
    orcus::spreadsheet::document doc{orcus::spreadsheet::range_size_t{1048576, 16384}};
    orcus::spreadsheet::import_factory factory(doc);
    orcus::orcus_xlsx reader(&factory);
    reader.read_file(path);
}

// The rows as cable flags. The flags' diameters are whole millimetres: the schedule's own
// (4.5, 6.2) are not, so one diameter is given for every cable.
std::unique_ptr<report::Report> flagsOf(const schedule::Schedule& s)
{
    labelimport::TImportRequest request;
    request.sheet = &s.sheets.front();
    request.columns = schedule::columnsOf(*request.sheet, true);
    QString error;
    auto mapping = schedule::parseMapping(QStringLiteral("Point A=End A,Point B=End B,Cable diameter=\"6\""),
                                          labelimport::importFieldNames(labelimport::TImportType::Flags), request.columns,
                                          &error);
    if (!mapping)
        fail(error);
    request.mapping = std::move(*mapping);
    auto rep = std::make_unique<report::Report>();
    const auto outcome = labelimport::importRows(*rep, labelimport::TImportType::Flags, request);
    if (!outcome.ok())
        fail(outcome.error);
    return rep;
}

qint64 pdfOf(const report::PreparedReport& prepared, QByteArray* keep = nullptr)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!report::writePdf(prepared, out))
        fail(QStringLiteral("The PDF could not be written."));
    if (keep)
        *keep = out.buffer();
    return out.size();
}

void save(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        fail(QStringLiteral("%1 could not be written.").arg(path));
    std::printf("wrote %s\n", qPrintable(path));
}

qint64 wholeRun(const QString& xlsx)
{
    const auto rep = flagsOf(readOrFail(xlsx));
    return pdfOf(*rep->Prepare());
}

// The pages as plain data for the bare loop: sizes and each line's text and place in points.
// Every flag's text is the regular face at one size, none turned.
std::vector<BarePage> barePagesOf(const report::PreparedReport& prepared, double* points)
{
    const double k = report::units::kPdfPointsPerUnit;
    std::vector<BarePage> pages;
    pages.reserve(prepared.pages.size());
    std::vector<report::LaidLine> buffer;
    for (const report::PreparedPage page : prepared.pages) {
        BarePage bare{page.widthUnits() * k, page.heightUnits() * k, {}};
        const double ox = page.leftMargin.toUnits().value(), oy = page.topMargin.toUnits().value();
        for (std::size_t i = 0; i < page.boxes.size(); ++i) {
            const report::BoxRef b = page.boxes.ref(i);
            if (b.style->Rotation != 0 || b.style->Font.bold() || b.code)
                fail(QStringLiteral("A flag's box is not plain text; the bare loop would draw other pages."));
            *points = b.style->Font.Size;
            for (const report::LaidLine& line : b.lines(buffer))
                if (line.length > 0)
                    bare.texts.push_back({QStringView(b.text).mid(line.start, line.length).toUtf8(),
                                          (ox + b.left + line.x) * k, (oy + b.top + line.baseline) * k});
        }
        pages.push_back(std::move(bare));
    }
    return pages;
}

long long bareOrFail(double points, const std::vector<BarePage>& pages, BareCalls calls = BareCalls::GlyphsPerPage,
                     std::vector<char>* keep = nullptr)
{
    const long long bytes = writeBareCairoPages(TW_FONT_FILE, points, pages, calls, keep);
    if (bytes < 0)
        fail(QStringLiteral("The bare cairo loop could not write its PDF (font %1).").arg(QStringLiteral(TW_FONT_FILE)));
    return bytes;
}

void makeFiles(const QString& folder, const QString& xlsx, const QString& excel)
{
    if (QFileInfo::exists(xlsx) && QFileInfo::exists(excel))
        return;
    if (QProcess::execute(QStringLiteral(TW_SYSTEM_PYTHON), {QStringLiteral(TW_MAKE_SCHEDULES), folder, QStringLiteral("bench")}) != 0)
        fail(QStringLiteral("The schedules could not be written."));
}

} // namespace

int main(int argc, char** argv)
{
    report::tuneAllocator();   // as the program starts; the floors run in the same heap
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString repeat;
    int times = 0;
    const bool keep = !args.isEmpty() && args.front() == u"--keep";
    if (keep)
        args.removeFirst();
    if (args.size() >= 3 && args.at(0) == u"--repeat") {
        repeat = args.at(1);
        times = args.at(2).toInt();
        args.remove(0, 3);
        if (!QStringList{u"whole"_qs, u"pdf"_qs, u"bare"_qs, u"bare-lines"_qs}.contains(repeat) || times <= 0)
            fail(QStringLiteral("--repeat takes whole, pdf, bare or bare-lines and a count."));
    }
    const QString folder = !args.isEmpty() ? args.at(0) : QDir::temp().filePath(QStringLiteral("tagwright-bench-schedule"));
    const QString xlsx = QDir(folder).filePath(QStringLiteral("cables-10000.xlsx"));
    const QString excel = QDir(folder).filePath(QStringLiteral("cables-10000-excel.xlsx"));
    makeFiles(folder, xlsx, excel);

    const schedule::Schedule schedule = readOrFail(xlsx);
    const std::unique_ptr<report::Report> rep = flagsOf(schedule);
    const std::shared_ptr<const report::PreparedReport> prepared = rep->Prepare();
    double points = 0;
    const std::vector<BarePage> bare = barePagesOf(*prepared, &points);

    if (keep) {
        QByteArray ours;
        pdfOf(*prepared, &ours);
        save(QDir(folder).filePath(QStringLiteral("flags-ours.pdf")), ours);
        std::vector<char> plain;
        bareOrFail(points, bare, BareCalls::GlyphsPerPage, &plain);
        save(QDir(folder).filePath(QStringLiteral("flags-bare.pdf")), QByteArrayView(plain.data(), qsizetype(plain.size())));
        return 0;
    }
    if (!repeat.isEmpty()) {
        for (int i = 0; i < times; ++i) {
            if (repeat == u"whole")
                wholeRun(xlsx);
            else if (repeat == u"pdf")
                pdfOf(*prepared);
            else
                bareOrFail(points, bare, repeat == u"bare" ? BareCalls::GlyphsPerPage : BareCalls::TextPerLine);
        }
        return 0;
    }

    // Every part is timed once a round and the rounds repeated, so that a busy moment of the
    // machine weighs on all of them alike; the best round of each counts.
    constexpr int kRounds = 7;
    qint64 pdfBytes = 0;
    long long bareBytes = 0;
    double orcusMs = 1e300, bareMs = 1e300, bareLinesMs = 1e300, wholeMs = 1e300, readMs = 1e300, flagsMs = 1e300,
           prepareMs = 1e300, pdfMs = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        orcusMs = std::min(orcusMs, bestMs(1, [&] { loadWithOrcus(excel.toStdString()); }));
        bareMs = std::min(bareMs, bestMs(1, [&] { bareBytes = bareOrFail(points, bare); }));
        pdfMs = std::min(pdfMs, bestMs(1, [&] { pdfBytes = pdfOf(*prepared); }));
        wholeMs = std::min(wholeMs, bestMs(1, [&] { (void)wholeRun(xlsx); }));
        bareLinesMs = std::min(bareLinesMs, bestMs(1, [&] { (void)bareOrFail(points, bare, BareCalls::TextPerLine); }));
        readMs = std::min(readMs, bestMs(1, [&] { (void)readOrFail(xlsx); }));
        flagsMs = std::min(flagsMs, bestMs(1, [&] { (void)flagsOf(schedule); }));
        prepareMs = std::min(prepareMs, bestMs(1, [&] { (void)rep->Prepare(); }));
    }

    std::printf("10 000 rows of XLSX into cable flags: %zu pages, our PDF %.1f MB, the bare loop's %.1f MB (best of %d rounds)\n",
                prepared->pages.size(), double(pdfBytes) / (1 << 20), double(bareBytes) / (1 << 20), kRounds);
    std::printf("  floor: liborcus load                     %8.1f ms\n", orcusMs);
    std::printf("  floor: bare cairo PDF of the same pages  %8.1f ms  (a show_text a line instead: %.1f ms)\n", bareMs,
                bareLinesMs);
    std::printf("  ours: the whole run, file to PDF         %8.1f ms = %.2fx liborcus, %.2fx the two floors together\n",
                wholeMs, wholeMs / orcusMs, wholeMs / (orcusMs + bareMs));
    std::printf("  its stages on their own:\n");
    std::printf("    read the workbook                      %8.1f ms = %.2fx liborcus\n", readMs, readMs / orcusMs);
    std::printf("    fill, check and lay out the flags      %8.1f ms\n", flagsMs);
    std::printf("    prepare the pages                      %8.1f ms\n", prepareMs);
    std::printf("    write the PDF                          %8.1f ms = bare cairo %+.1f%%\n", pdfMs,
                (pdfMs / bareMs - 1) * 100);
    std::printf("  target 1.5x liborcus = %.1f ms; the bare cairo floor alone is %.2fx liborcus\n", 1.5 * orcusMs,
                bareMs / orcusMs);
    return 0;
}
