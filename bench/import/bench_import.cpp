// 10 000 rows of XLSX made into a PDF of cable flags (a pair a row), against reading the
// workbook alone and against liborcus loading the same rows into its document (the floor).
// Run a Release build: bench_import [folder for the files]
#include "ColumnMap.h"
#include "PdfExport.h"
#include "PreparedReport.h"
#include "ReportModel.h"
#include "ScheduleFile.h"
#include "ScheduleImport.h"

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args.at(1) : QDir::temp().filePath(QStringLiteral("tagwright-bench-schedule"));
    const QString xlsx = QDir(folder).filePath(QStringLiteral("cables-10000.xlsx"));
    const QString excel = QDir(folder).filePath(QStringLiteral("cables-10000-excel.xlsx"));
    if (!QFileInfo::exists(xlsx) || !QFileInfo::exists(excel))
        if (QProcess::execute(QStringLiteral(TW_SYSTEM_PYTHON), {QStringLiteral(TW_MAKE_SCHEDULES), folder, QStringLiteral("bench")}) != 0)
            fail(QStringLiteral("The schedules could not be written."));

    const double floor = bestMs(3, [&] {
        orcus::spreadsheet::document doc{orcus::spreadsheet::range_size_t{1048576, 16384}};
        orcus::spreadsheet::import_factory factory(doc);
        orcus::orcus_xlsx reader(&factory);
        reader.read_file(excel.toStdString());
    });
    const double readOnly = bestMs(3, [&] { (void)readOrFail(xlsx); });

    // The flags' diameters are whole millimetres: the schedule's own (4.5, 6.2) are not, so
    // one diameter is given for every cable.
    qsizetype pages = 0;
    qint64 pdfBytes = 0;
    const auto flagsOf = [&](bool writePdf) {
        const schedule::Schedule s = readOrFail(xlsx);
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
        report::Report rep;
        const auto outcome = labelimport::importRows(rep, labelimport::TImportType::Flags, request);
        if (!outcome.ok())
            fail(outcome.error);
        pages = rep.pages().size();
        if (!writePdf)
            return;
        const auto prepared = rep.Prepare();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (!report::writePdf(*prepared, out))
            fail(QStringLiteral("The PDF could not be written."));
        pdfBytes = out.size();
    };
    const double laidOut = bestMs(3, [&] { flagsOf(false); });
    const double toPdf = bestMs(3, [&] { flagsOf(true); });

    std::printf("10 000 rows of XLSX into cable flags (%lld pages, PDF %.1f MB):\n", static_cast<long long>(pages),
                double(pdfBytes) / (1024 * 1024));
    std::printf("  liborcus loading its document (the floor): %8.1f ms\n", floor);
    std::printf("  our reader alone:                          %8.1f ms  (%.2fx the floor)\n", readOnly, readOnly / floor);
    std::printf("  read, filled, checked and laid out:        %8.1f ms  (%.2fx the floor)\n", laidOut, laidOut / floor);
    std::printf("  the same, to a PDF:                        %8.1f ms  (%.2fx the floor)\n", toPdf, toPdf / floor);
    return 0;
}
