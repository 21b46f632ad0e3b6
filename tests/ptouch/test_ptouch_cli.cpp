// The command line's direct printing, run as the program itself against the loopback printer.
#include "CliRunner.h"
#include "PtouchDevice.h"
#include "PtouchStream.h"
#include "SimPrinter.h"
#include "TcpPrinter.h"

#include <QTcpServer>
#include <QtTest>

class TestPtouchCli : public QObject {
    Q_OBJECT

private slots:
    void printsOnNetworkPrinter();
    void unreachablePrinter();
    void statusOverNetwork();
    void badArguments_data();
    void badArguments();
    void addresses_data();
    void addresses();
};

void TestPtouchCli::printsOnNetworkPrinter()
{
    SimPrinter printer;
    TcpPrinter server(printer);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    CliOptions o;
    o.input = "Rack 1\nRack 2\nRack 3\nRack 4\nRack 5\n";
    const QString device = QStringLiteral("tcp:127.0.0.1:%1").arg(server.port());
    const CliRun run = runTagwright({"--simple", "--tape", "12", "--device", device, "--model", "PT-P750W",
                                     "--cut", "2", "--half-cut", "--chain"}, o);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
    QCOMPARE(run.errText(), QStringLiteral("Warning: The PT-P750W at 127.0.0.1:%1 cannot be asked for its tape over this connection; the tape is not checked.")
                                .arg(server.port()));
    QTRY_COMPARE(printer.printed(), 5);
    const ptstream::Stream s = ptstream::decode(printer.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(s.initialisations, 1);
    QCOMPARE(int(s.pages.size()), 5);
    const bool cuts[] = {false, true, false, true, true};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(bool(s.pages[std::size_t(i)].mode & 0x40), cuts[i]);
        QCOMPARE(s.pages[std::size_t(i)].advanced, 0x04);   // half cut, chain
        QCOMPARE(s.pages[std::size_t(i)].widthMm, 12);
    }
}

void TestPtouchCli::unreachablePrinter()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    CliOptions o;
    o.input = "Rack 1\n";
    const CliRun run = runTagwright({"--simple", "--device", QStringLiteral("tcp:127.0.0.1:%1").arg(port), "--model", "PT-E550W"}, o);
    QCOMPARE(run.exitCode, 1);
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
    QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("PT-P750W: the tape cannot be read over this connection\n"));
    QCOMPARE(printer.received(), QByteArray());   // nothing was sent to it
}

void TestPtouchCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such device") << QStringList{"--simple", "--device", "lpt1"}
                                    << "The device must be usb, usb:SERIAL or tcp:HOST[:PORT], not \"lpt1\".";
    QTest::newRow("no such model") << QStringList{"--simple", "--device", "usb", "--model", "PT-9"}
                                   << "Unknown printer model \"PT-9\"; these are known: PT-H500, PT-E500, PT-E550W, PT-P700, PT-P750W, PT-P710BT, PT-P900W, PT-P950NW, PT-P900.";
    QTest::newRow("cut 0") << QStringList{"--simple", "--device", "usb", "--cut", "0"}
                           << "The cut must be label, end or a number of labels from 1 to 99, not \"0\".";
    QTest::newRow("cut 100") << QStringList{"--simple", "--device", "usb", "--cut", "100"}
                             << "The cut must be label, end or a number of labels from 1 to 99, not \"100\".";
    QTest::newRow("half cut on a queue") << QStringList{"--simple", "--print", "P700", "--half-cut"}
                                         << "--half-cut applies only to --device.";
    QTest::newRow("two outputs") << QStringList{"--simple", "--print", "P700", "--device", "usb"}
                                 << "Choose one output: --pdf, --png, --print or --device.";
    QTest::newRow("network without model") << QStringList{"--simple", "--device", "tcp:printer.lan"}
                                           << "Name the printer at printer.lan with --model (for example PT-P750W): it cannot be asked over the network.";
    QTest::newRow("half cut it has not") << QStringList{"--simple", "--device", "usb", "--model", "PT-P710BT", "--half-cut"}
                                         << "The PT-P710BT cannot half-cut.";
    QTest::newRow("cut with a blank") << QStringList{"--simple", "--device", "usb", "--cut", " 5"}
                                      << "The cut must be label, end or a number of labels from 1 to 99, not \" 5\".";
    QTest::newRow("port with a plus") << QStringList{"--simple", "--device", "tcp:h:+80", "--model", "PT-P750W"}
                                      << "The port must be a number from 1 to 65535, not \"+80\".";
    QTest::newRow("a long port") << QStringList{"--simple", "--device", "tcp:h:" + QString(100000, u'X'), "--model", "PT-P750W"}
                                 << "The port must be a number from 1 to 65535, not \"XXXXXXXXXXXXXXXXXXXXXXXXX...\" (100 000 characters).";
    QTest::newRow("a long device") << QStringList{"--simple", "--device", QString(100000, u'u')}
                                   << "The device must be usb, usb:SERIAL or tcp:HOST[:PORT], not \"uuuuuuuuuuuuuuuuuuuuuuuuu...\" (100 000 characters).";
    QTest::newRow("device twice") << QStringList{"--simple", "--device", "usb", "--device", "usb"}
                                  << "Choose one output: --pdf, --png, --print or --device.";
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
    o.input = "Rack 1\n";
    const CliRun run = runTagwright(args, o);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.errText(), message);
}

// Addresses are taken only as written; what toInt or a loose split would make of the rest is
// refused with the sentence that names the part at fault.
void TestPtouchCli::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");   // empty: refused
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("sentence");
    const QString device = QStringLiteral("The device must be usb, usb:SERIAL or tcp:HOST[:PORT], not \"%1\".");
    const QString port = QStringLiteral("The port must be a number from 1 to 65535, not \"%1\".");
    QTest::newRow("name and port") << "tcp:printer.lan:9101" << "printer.lan" << 9101 << "";
    QTest::newRow("IPv4") << "tcp:192.168.1.40" << "192.168.1.40" << 9100 << "";
    QTest::newRow("IPv6 in brackets") << "tcp:[fe80::1]:9102" << "fe80::1" << 9102 << "";
    QTest::newRow("IPv6 with a zone") << "tcp:[fe80::1%eth0]" << "fe80::1%eth0" << 9100 << "";
    QTest::newRow("a zone that looks like a placeholder") << "tcp:[fe80::1%1]:9101" << "fe80::1%1" << 9101 << "";
    QTest::newRow("bare IPv6") << "tcp:2001:db8::7" << "2001:db8::7" << 9100 << "";
    QTest::newRow("port with a plus") << "tcp:h:+80" << "" << 0 << port.arg("+80");
    QTest::newRow("port after a blank") << "tcp:h: 80" << "" << 0 << port.arg(" 80");
    QTest::newRow("port before a blank") << "tcp:h:80 " << "" << 0 << port.arg("80 ");
    QTest::newRow("no port after the colon") << "tcp:h:" << "" << 0 << port.arg("");
    QTest::newRow("port 65536") << "tcp:h:65536" << "" << 0 << port.arg("65536");
    QTest::newRow("a host with two ports") << "tcp:127.0.0.1:9100:9" << "" << 0 << device.arg("tcp:127.0.0.1:9100:9");
    QTest::newRow("brackets round a name") << "tcp:[printer]:9100" << "" << 0 << device.arg("tcp:[printer]:9100");
    QTest::newRow("text after the brackets") << "tcp:[::1]9100" << "" << 0 << device.arg("tcp:[::1]9100");
    QTest::newRow("a zone with a bracket in it") << "tcp:::1%eth]78" << "" << 0 << device.arg("tcp:::1%eth]78");
    QTest::newRow("IPv6 with a letter past f") << "tcp:[fe80::g]" << "" << 0 << device.arg("tcp:[fe80::g]");
    QTest::newRow("a label ending in a dash") << "tcp:printer-.lan" << "" << 0 << device.arg("tcp:printer-.lan");
    QTest::newRow("an empty label") << "tcp:printer..lan" << "" << 0 << device.arg("tcp:printer..lan");
}

void TestPtouchCli::addresses()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, sentence);
    QString error;
    const auto address = printing::ptouch::parseDeviceAddress(text, &error);
    if (host.isEmpty()) {
        QVERIFY(!address);
        QCOMPARE(error, sentence);
        return;
    }
    QVERIFY2(address, qPrintable(error));
    QCOMPARE(address->host, host);
    QCOMPARE(int(address->port), port);
    // Written out and read again, it is the same address.
    const auto again = printing::ptouch::parseDeviceAddress(address->text(), &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(again->host, host);
    QCOMPARE(int(again->port), port);
}

QTEST_GUILESS_MAIN(TestPtouchCli)
#include "test_ptouch_cli.moc"
