// Times the PDF export (to a file, through the safe writer) of tape runs and of A4 sheets
// of 720 framed boxes each, at several page counts; prints seconds and seconds per page.
// Beside them the references of the targets: QPdfWriter drawing the same sheets (ours no
// slower) and a bare cairo loop writing the same 100 000 tape pages (ours within 1.1x).
// Last, a PNG set of 2000 labels written into an empty folder and over an earlier set.
#include "Allocator.h"
#include "BareCairo.h"
#include "PdfExport.h"
#include "PngExport.h"
#include "Units.h"
#include "PreparedFile.h"
#include "ReportFixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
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

// A timed step that fails ends the benchmark: a figure of work not done means nothing.
void mustDo(const QString& error)
{
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
}

double measure(const char* what, const std::shared_ptr<const report::PreparedReport>& report, const QString& path)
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
    return s;
}

// The sheets of blockSheets(pages, 36, 20) drawn with QPainter on a QPdfWriter.
double qtSheets(int pages, const QString& path)
{
    return bestOf(3, [&] {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(96);
        QPainter p(&writer);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(7);
        p.setFont(font);
        p.setPen(QPen(Qt::black, 1));
        const double ox = report::units::mm(10), oy = report::units::mm(10);
        const double w = report::units::mm(190) / 20, h = report::units::mm(277) / 36;
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            for (int y = 0; y < 36; ++y)
                for (int x = 0; x < 20; ++x) {
                    const QRectF r(ox + x * w, oy + y * h, w, h);
                    p.drawRect(r);
                    p.drawText(r, Qt::AlignCenter, QString::number(y * 20 + x + 1));
                }
        }
    });
}

double bareCairoTapes(const QStringList& texts, const QString& path)
{
    return bestOf(3, [&] {
        writeBareCairoTapes(QFile::encodeName(path), int(texts.size()), [&](int i) { return texts[i].toUtf8(); });
    });
}

QStringList tapeTexts(int n)
{
    QStringList texts;
    texts.reserve(n);
    for (int i = 0; i < n; ++i)
        texts << QStringLiteral("SHELF %1 SKN+%2").arg(i % 40).arg(i, 3, 10, QLatin1Char('0'));
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    report::tuneAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString pdf = QDir(folder).filePath(QStringLiteral("tagwright-bench.pdf"));

    for (int n : {1000, 2000, 5000, 10000})
        measure("tape labels (9 mm)", fixtures::tapeRun(tapeTexts(n)), pdf);
    double sheets = 0;
    for (int n : {10, 25, 50, 100})
        sheets = measure("A4, 720 framed boxes", fixtures::blockSheets(n, 36, 20), pdf);
    const double qt = qtSheets(100, pdf);
    std::printf("QPdfWriter, the same 100 sheets: %.3f s; ours/QPdfWriter %.2f (target <= 1)\n", qt, sheets / qt);

    const QStringList many = tapeTexts(100000);
    const double ours = measure("tape labels (9 mm)", fixtures::tapeRun(many), pdf);
    const double bare = bareCairoTapes(many, pdf);
    std::printf("bare cairo loop, the same 100000 pages: %.3f s; ours/bare %.2f (target <= 1.1)\n", bare, ours / bare);

    // Saving the prepared output of the largest tape run, for comparison.
    QStringList texts;
    for (int i = 0; i < 10000; ++i)
        texts << QStringLiteral("SHELF %1").arg(i);
    const auto tapes = fixtures::tapeRun(texts);
    const QString tgp = QDir(folder).filePath(QStringLiteral("tagwright-bench.tgp"));
    const double save = bestOf(3, [&] { mustDo(report::savePreparedFile(*tapes, tgp)); });
    const double open = bestOf(3, [&] { (void)report::openPreparedFile(tgp); });
    std::printf("prepared file, 10000 pages: save %.3f s, open %.3f s\n", save, open);

    // A PNG set of 2000 labels, into an empty folder and over the set of the run before: at
    // 300 dpi (the command line's default) and at 36 dpi, where taking the names weighs most.
    const auto set = fixtures::tapeRun(tapeTexts(2000));
    for (const int dpi : {36, 300}) {
        QDir pngs(QDir(folder).filePath(QStringLiteral("tagwright-bench-png")));
        pngs.removeRecursively();
        pngs.mkpath(QStringLiteral("."));
        const QString name = pngs.filePath(QStringLiteral("labels.png"));
        const double fresh = bestOf(1, [&] { mustDo(report::exportPng(*set, name, dpi)); });
        const double over = bestOf(dpi < 100 ? 5 : 2, [&] { mustDo(report::exportPng(*set, name, dpi)); });
        std::printf("PNG set, 2000 tape labels at %d dpi: into an empty folder %.3f s, over the last set %.3f s\n",
                    dpi, fresh, over);
        pngs.removeRecursively();
    }
    QFile::remove(pdf);
    QFile::remove(tgp);
    return 0;
}
