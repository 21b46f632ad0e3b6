// Pasting a long spreadsheet column into Simple Labels and building its labels, up to the
// moment the preview would open. Prints the best and the median of several runs.
#include "PreparedReport.h"
#include "uReport.h"
#include "uSimple_Labels.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Timing {
    double pasteMs = 0;
    double buildMs = 0;   // OK click to the preview's hand-over (pages added and prepared)
    std::size_t pages = 0;
};

// One host for every run, as the main window keeps one.
Timing runOnce(TReport& host, const QString& clipboard, int sizeIndex)
{
    Timing t;
    QElapsedTimer clock;
    host.setViewer([&](const std::shared_ptr<const report::PreparedReport>& r) {
        t.buildMs = clock.nsecsElapsed() / 1e6;
        t.pages = r->pages.size();
    });
    QApplication::clipboard()->setText(clipboard);
    TSimple_Labels dialog(host);
    auto* size = dialog.findChild<QComboBox*>(QStringLiteral("cb_PrintEnds"));
    size->setCurrentIndex(size->findData(sizeIndex));   // the record's index: 0 9 mm, 1 12 mm
    clock.start();
    dialog.findChild<QAction*>(QStringLiteral("act_Paste"))->trigger();
    t.pasteMs = clock.nsecsElapsed() / 1e6;
    clock.start();
    dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();
    host.setViewer({});
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TReport host;

    constexpr int kLines = 10000;
    constexpr int kRuns = 7;
    QString column;
    for (int i = 1; i <= kLines; ++i)
        column += QStringLiteral("CBG-KBTX OFSO %1 (24)\r\n").arg(i, 4, 10, QLatin1Char('0'));

    for (int size : {0, 1}) {
        std::vector<double> paste, build;
        std::size_t pages = 0;
        runOnce(host, column, size);   // warm-up: fonts and caches
        for (int r = 0; r < kRuns; ++r) {
            const Timing t = runOnce(host, column, size);
            paste.push_back(t.pasteMs);
            build.push_back(t.buildMs);
            pages = t.pages;
        }
        std::printf("%s tape, %d lines -> %zu pages: paste best %.1f ms median %.1f ms; "
                    "build to preview best %.1f ms median %.1f ms\n",
                    size == 0 ? "9mm" : "12mm", kLines, pages, *std::min_element(paste.begin(), paste.end()),
                    median(paste), *std::min_element(build.begin(), build.end()), median(build));
    }
    return 0;
}
