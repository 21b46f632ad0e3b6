// Times the PDF export (to a file, through the safe writer) of tape runs and of A4 sheets
// of 720 framed boxes each, at several page counts; prints seconds and seconds per page.
#include "PdfExport.h"
#include "PreparedFile.h"
#include "ReportFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

double bestOf(int rounds, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

void measure(const char* what, const std::shared_ptr<const report::PreparedReport>& report, const QString& path)
{
    QString error;
    const double s = bestOf(3, [&] { error = report::exportPdf(*report, path); });
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    const double kib = double(QFileInfo(path).size()) / 1024;
    std::printf("%-28s %7zu pages  %8.3f s  %8.1f us/page  %9.0f KiB\n", what, report->pages.size(), s,
                s * 1e6 / double(report->pages.size()), kib);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString pdf = QDir(folder).filePath(QStringLiteral("tagwright-bench.pdf"));

    for (int n : {1000, 2000, 5000, 10000}) {
        QStringList texts;
        texts.reserve(n);
        for (int i = 0; i < n; ++i)
            texts << QStringLiteral("SHELF %1 SKN+%2").arg(i % 40).arg(i, 3, 10, QLatin1Char('0'));
        measure("tape labels (9 mm)", fixtures::tapeRun(texts), pdf);
    }
    for (int n : {10, 25, 50, 100})
        measure("A4, 720 framed boxes", fixtures::blockSheets(n, 36, 20), pdf);

    // Saving the prepared output of the largest tape run, for comparison.
    QStringList texts;
    for (int i = 0; i < 10000; ++i)
        texts << QStringLiteral("SHELF %1").arg(i);
    const auto tapes = fixtures::tapeRun(texts);
    const QString tgp = QDir(folder).filePath(QStringLiteral("tagwright-bench.tgp"));
    const double save = bestOf(3, [&] { report::savePreparedFile(*tapes, tgp); });
    const double open = bestOf(3, [&] { (void)report::openPreparedFile(tgp); });
    std::printf("prepared file, 10000 pages: save %.3f s, open %.3f s\n", save, open);
    QFile::remove(pdf);
    QFile::remove(tgp);
    return 0;
}
