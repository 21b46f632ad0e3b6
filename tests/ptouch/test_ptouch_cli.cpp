// The command line's direct printing, run as the program itself against the loopback printer.
#include "CliRunner.h"
#include "PtouchStream.h"
#include "SimPrinter.h"
#include "TcpPrinter.h"

#include <QTcpServer>
#include <QtTest>

// Runs the command-line program as a process of its own and judges it by exit code, output text
// and the bytes a simulated printer received. The printing and status cases put a SimPrinter
// behind a TcpPrinter on a loopback port and pass that port in --device. The expected exit code
// tells the failures apart: 0 for a finished print, 1 when the printer cannot be reached or read,
// 2 when the arguments are refused. Texts are compared word for word, so rewording a message in
// the program means changing it here too.
class TestPtouchCli : public QObject {
    Q_OBJECT

private slots:
    void printsOnNetworkPrinter();
    void unreachablePrinter();
    void statusOverNetwork();
    void badArguments_data();
    void badArguments();
};

void TestPtouchCli::printsOnNetworkPrinter()
{
    // Declared before the server built on it, so that the server is destroyed first.
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    CliOptions o;
    // Five lines make five labels, an odd number, so that --cut 2 leaves one label over at the
    // end.
    o.input = "Rack 1\nRack 2\nRack 3\nRack 4\nRack 5\n";
    const QString device = QStringLiteral("tcp:127.0.0.1:%1").arg(server.port());
    const CliRun run = runTagwright({"--simple", "--tape", "12", "--device", device, "--model", "PT-P750W",
                                     "--cut", "2", "--half-cut", "--chain"}, o);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
    // The missing tape check is a warning on the error output, not a failure: the exit code above
    // is still 0.
    QCOMPARE(run.errText(), QStringLiteral("Warning: The PT-P750W at 127.0.0.1:%1 cannot be asked for its tape over this connection; the tape is not checked.")
                                .arg(server.port()));
    // The simulated printer may still be working through the data when the program has ended, so
    // this waits for the fifth label before the stream is decoded.
    QTRY_COMPARE(printer.printed(), 5);
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    // One initialisation for five labels shows that they went out as a single job.
    QCOMPARE(s.initialisations, 1);
    QCOMPARE(int(s.pages.size()), 5);
    // With a cut after two labels, the cuts fall after labels 2 and 4, and after label 5 because
    // the job ends there.
    const bool cuts[] = {false, true, false, true, true};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(bool(s.pages[std::size_t(i)].mode & 0x40), cuts[i]);
        // The whole byte is compared, so an additional flag would fail as well as a missing one.
        QCOMPARE(s.pages[std::size_t(i)].advanced, 0x04);   // half cut, chain
        QCOMPARE(s.pages[std::size_t(i)].widthMm, 12);
    }
}

void TestPtouchCli::unreachablePrinter()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    // The system chose a free port for the probe; closing it leaves a port number on which nobody
    // listens, so the connection fails.
    probe.close();
    CliOptions o;
    o.input = "Rack 1\n";
    const CliRun run = runTagwright({"--simple", "--device", QStringLiteral("tcp:127.0.0.1:%1").arg(port), "--model", "PT-E550W"}, o);
    QCOMPARE(run.exitCode, 1);
    // Only the start is compared, because the reason in the brackets is left open.
    QVERIFY2(run.errText().startsWith(QStringLiteral("The PT-E550W at 127.0.0.1:%1 could not be reached (").arg(port)), qPrintable(run.errText()));
}

void TestPtouchCli::statusOverNetwork()
{
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const CliRun run = runTagwright({"--device", QStringLiteral("tcp:127.0.0.1:%1").arg(server.port()), "--model", "PT-P750W", "--status"});
    QCOMPARE(run.exitCode, 1);
    // The sentence is the answer to --status, so it comes on standard output even though the exit
    // code is 1.
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("PT-P750W: the tape cannot be read over this connection\n"));
    QCOMPARE(printer.received(), QByteArray());   // nothing was sent to it
}

void TestPtouchCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such device") << QStringList{"--simple", "--device", "lpt1"}
                                    << "The device must be usb, usb:SERIAL or tcp:HOST[:PORT], not \"lpt1\".";
    // The message lists the known models in order, so a model added to the program changes this
    // row.
    QTest::newRow("no such model") << QStringList{"--simple", "--device", "usb", "--model", "PT-9"}
                                   << "Unknown printer model \"PT-9\"; these are known: PT-H500, PT-E500, PT-E550W, PT-P700, PT-P750W, PT-P710BT, PT-P900W, PT-P950NW, PT-P900.";
    // 0 and, in the next row, 100 lie just outside the accepted range of 1 to 99.
    QTest::newRow("cut 0") << QStringList{"--simple", "--device", "usb", "--cut", "0"}
                           << "The cut must be label, end or a number of labels from 1 to 99, not \"0\".";
    QTest::newRow("cut 100") << QStringList{"--simple", "--device", "usb", "--cut", "100"}
                             << "The cut must be label, end or a number of labels from 1 to 99, not \"100\".";
    QTest::newRow("half cut on a queue") << QStringList{"--simple", "--print", "P700", "--half-cut"}
                                         << "--model, --cut, --half-cut, --chain, --from and --trace apply only to --device.";
    QTest::newRow("two outputs") << QStringList{"--simple", "--print", "P700", "--device", "usb"}
                                 << "Choose one output: --pdf, --png, --print or --device.";
    QTest::newRow("network without model") << QStringList{"--simple", "--device", "tcp:printer.lan"}
                                           << "Name the printer at printer.lan with --model (for example PT-P750W): it cannot be asked over the network.";
    QTest::newRow("half cut it has not") << QStringList{"--simple", "--device", "usb", "--model", "PT-P710BT", "--half-cut"}
                                         << "The PT-P710BT cannot half-cut.";
    QTest::newRow("status without device") << QStringList{"--status"}
                                           << "--status needs the printer: --device usb, usb:SERIAL or tcp:HOST.";
    QTest::newRow("status with labels") << QStringList{"--simple", "--device", "usb", "--status"}
                                        << "--status only asks the printer; it takes no labels and no print settings.";
}

void TestPtouchCli::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    CliOptions o;
    // Labels are supplied in all rows, so no refusal can come from an empty input.
    o.input = "Rack 1\n";
    const CliRun run = runTagwright(args, o);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.errText(), message);
}

QTEST_GUILESS_MAIN(TestPtouchCli)
#include "test_ptouch_cli.moc"
