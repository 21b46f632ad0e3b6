// A run of simple labels printed straight on the loopback P-touch printer: the labels laid
// out and prepared, then every one drawn, packed and sent until the printer has the last
// byte. Prints the best of several runs for 1 000 and 10 000 labels, and the cost per label.
#include "PtouchRun.h"
#include "PtouchTcp.h"
#include "SimPrinter.h"
#include "SimpleLabelPages.h"
#include "TcpPrinter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

struct Timing {
    double layoutMs = 0;
    double printMs = 0;   // the run until the printer has the last byte
    qsizetype bytes = 0;
};

Timing runOnce(int labels)
{
    Timing t;
    QStringList lines;
    for (int i = 0; i < labels; ++i)
        lines << QStringLiteral("ODF %1 / Port %2").arg(i / 48 + 1).arg(i % 48 + 1);
    QElapsedTimer clock;
    clock.start();
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, lines, LabelLayout::TapeWidth::Tape12mm, 1);
    const auto prepared = rep.Prepare();
    t.layoutMs = clock.nsecsElapsed() / 1e6;

    SimPrinter printer;
    TcpPrinter server(printer, 0);
    QString error;
    if (!server.start(&error))
        qFatal("no loopback printer: %s", qPrintable(error));
    using namespace printing::ptouch;
    const Model* model = modelNamed(QStringLiteral("PT-P750W"));
    clock.start();
    TcpTransport link(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("PT-P750W"));
    if (!link.open(2000, &error))
        qFatal("%s", qPrintable(error));
    RunRequest r;
    r.report = prepared.get();
    for (int i = 0; i < labels; ++i)
        r.order.push_back(i);
    r.model = model;
    const RunOutcome out = printRun(link, r);
    if (!out.ok)
        qFatal("%s", qPrintable(out.message));
    while (printer.printed() < labels)
        QThread::usleep(200);
    t.printMs = clock.nsecsElapsed() / 1e6;
    t.bytes = printer.received().size();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int labels : {1000, 10000}) {
        Timing best{1e18, 1e18, 0};
        for (int round = 0; round < 3; ++round) {
            const Timing t = runOnce(labels);
            best.layoutMs = std::min(best.layoutMs, t.layoutMs);
            best.printMs = std::min(best.printMs, t.printMs);
            best.bytes = t.bytes;
        }
        std::printf("%6d labels: layout %8.1f ms, print %8.1f ms, total %8.1f ms (%.3f ms a label), %lld bytes sent\n",
                    labels, best.layoutMs, best.printMs, best.layoutMs + best.printMs,
                    (best.layoutMs + best.printMs) / labels, static_cast<long long>(best.bytes));
    }
    return 0;
}
