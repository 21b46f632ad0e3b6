// What asking a network printer's status over SNMP costs a run of 100 simple labels on the
// loopback printer: with no question (the floor), with an agent that answers, and with a
// printer without SNMP, first in the process (every command line run) and again later (the
// window's next runs). The question's bound is the command line's, 1.5 s.
#include "PtouchRun.h"
#include "PtouchSnmp.h"
#include "PtouchTcp.h"
#include "SimPrinter.h"
#include "SimpleLabelPages.h"
#include "SnmpAgent.h"
#include "TcpPrinter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace printing::ptouch;

constexpr int kLabels = 100;
constexpr int kSnmpMs = 1500;

double runOnce(const report::PreparedReport& prepared, quint16 snmpPort)
{
    SimPrinter printer;
    TcpPrinter server(printer, 0);
    QString error;
    if (!server.start(&error))
        qFatal("no loopback printer: %s", qPrintable(error));
    QElapsedTimer clock;
    clock.start();
    TcpTransport link(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("PT-P750W"));
    if (!link.open(2000, &error))
        qFatal("%s", qPrintable(error));
    RunRequest r;
    r.report = &prepared;
    for (int i = 0; i < kLabels; ++i)
        r.order.push_back(i);
    r.model = modelNamed(QStringLiteral("PT-P750W"));
    if (snmpPort)
        r.sideStatus = [snmpPort] { return snmpStatus(QStringLiteral("127.0.0.1"), snmpPort, kSnmpMs); };
    const RunOutcome out = printRun(link, r);
    if (!out.ok)
        qFatal("%s", qPrintable(out.message));
    while (printer.printed() < kLabels)
        QThread::usleep(200);
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList lines;
    for (int i = 0; i < kLabels; ++i)
        lines << QStringLiteral("ODF %1 / Port %2").arg(i / 48 + 1).arg(i % 48 + 1);
    report::Report rep;
    LabelLayout::AddSimpleLabelPages(rep, lines, LabelLayout::TapeWidth::Tape12mm, 1);
    const auto prepared = rep.Prepare();
    // 12 mm laminated tape in a PT-P750W, as the loopback printer is laid out for.
    const QByteArray status = SimPrinter::status(0x68, 12, 0x01, 0, 0x00);
    SnmpAgent silent(status, false);
    SnmpAgent answering(status);
    const double firstSilent = runOnce(*prepared, silent.port());
    std::vector<double> floor, answered, silentAgain;
    for (int round = 0; round < 5; ++round) {
        floor.push_back(runOnce(*prepared, 0));
        answered.push_back(runOnce(*prepared, answering.port()));
        silentAgain.push_back(runOnce(*prepared, silent.port()));
    }
    std::printf("%d labels, SNMP bound %d ms (median of 5 unless first)\n", kLabels, kSnmpMs);
    std::printf("  no SNMP question (floor)          %8.1f ms\n", median(floor));
    std::printf("  agent answers                     %8.1f ms\n", median(answered));
    std::printf("  no SNMP, first in the process     %8.1f ms\n", firstSilent);
    std::printf("  no SNMP, asked before             %8.1f ms\n", median(silentAgain));
    return 0;
}
