// A print from the preview on a network printer added with no queue at all: the run reaches
// the (simulated) printer, and the preview's status bar says where the labels went; a run
// the user cancels in the print dialog claims nothing.
#include "MessageRecorder.h"
#include "NetworkPrinters.h"
#include "PreviewDialog.h"
#include "PrintDialog.h"
#include "PtouchStream.h"
#include "ReportFixtures.h"
#include "TcpPrinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Works the print dialog that the next Print opens, as a user does.
void whenPrintDialogOpens(const std::function<void(printing::PrintDialog&)>& act)
{
    QTimer::singleShot(20, [act] {
        auto* d = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
        if (!d) {
            whenPrintDialogOpens(act);   // not open yet
            return;
        }
        act(*d);
    });
}

} // namespace

class TestPrintDialogRun : public QObject {
    Q_OBJECT
private slots:
    void init() { printing::ptouch::forgetNetworkPrinters(); }
    void cleanup() { printing::ptouch::forgetNetworkPrinters(); }
    void printFromThePreviewSaysWhereItWent();
};

void TestPrintDialogRun::printFromThePreviewSaysWhereItWent()
{
    MessageRecorder messages;
    SimPrinter sim;
    sim.widthMm = 9;
    TcpPrinter printer(sim);
    QString error;
    QVERIFY2(printer.start(&error), qPrintable(error));
    const auto added = printing::ptouch::addNetworkPrinter(QStringLiteral("tcp:127.0.0.1:%1").arg(printer.port()),
                                                           QStringLiteral("PT-P750W"), &error);
    QVERIFY2(added, qPrintable(error));

    PreviewDialog preview(fixtures::tapeRun({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03")}));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* print = preview.findChild<QAction*>(QStringLiteral("act_Print"));
    auto* done = preview.findChild<QLabel*>(QStringLiteral("lbl_Done"));
    QVERIFY(print && done);

    // Cancel: nothing sent, nothing said.
    whenPrintDialogOpens([](printing::PrintDialog& d) { d.reject(); });
    print->trigger();
    QCOMPARE(done->text(), QString());
    QCOMPARE(printer.connections(), 0);

    whenPrintDialogOpens([&](printing::PrintDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("cb_Printer"))->setCurrentText(*added);
        d.findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok)->click();
    });
    print->trigger();
    QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    QTRY_COMPARE(sim.printed(), 3);
    QCOMPARE(done->text(), QStringLiteral("Sent to the printer \"%1\".").arg(*added));
    const ptstream::Stream s = ptstream::decode(sim.received());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QCOMPARE(int(s.pages.size()), 3);
}

QTEST_MAIN(TestPrintDialogRun)
#include "test_print_dialog_run.moc"
