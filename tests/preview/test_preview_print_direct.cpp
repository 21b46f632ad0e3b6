// A label chosen in the preview's page list, printed on a (simulated) network P-touch spoken
// to directly: the printer is sent that label alone, exactly as a run of that label alone.
#include "LabelLayout.h"
#include "MessageRecorder.h"
#include "NetworkPrinters.h"
#include "PreviewDialog.h"
#include "PrintDialog.h"
#include "PtouchStream.h"
#include "ReportModel.h"
#include "TcpPrinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

std::shared_ptr<const report::PreparedReport> tapeRun(const QStringList& texts)
{
    report::Report rep;
    for (const QString& t : texts)
        LabelLayout::AddTape9mmPage(rep, t, 12);
    return rep.Prepare();
}

// A simulated 9 mm printer on the network, added to the printers the print dialog lists.
struct NetworkSim {
    SimPrinter sim;
    std::unique_ptr<TcpPrinter> tcp;
    QString name;

    bool start(QString* error)
    {
        sim.widthMm = 9;
        tcp = std::make_unique<TcpPrinter>(sim);
        if (!tcp->start(error))
            return false;
        const auto added = printing::ptouch::addNetworkPrinter(QStringLiteral("tcp:127.0.0.1:%1").arg(tcp->port()),
                                                               QStringLiteral("PT-P750W"), error);
        if (!added)
            return false;
        name = *added;
        return true;
    }
};

// Prints from the preview on `printer`, working its print dialog as a user does.
void printOn(PreviewDialog& preview, const QString& printer)
{
    std::function<void()> act = [&] {
        auto* d = qobject_cast<printing::PrintDialog*>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(20, act);
            return;
        }
        d->findChild<QComboBox*>(QStringLiteral("cb_Printer"))->setCurrentText(printer);
        d->findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok)->click();
    };
    QTimer::singleShot(20, act);
    auto* print = preview.findChild<QAction*>(QStringLiteral("act_Print"));
    if (!print)
        qFatal("No action: act_Print");
    print->trigger();
}

} // namespace

class TestPreviewPrintDirect : public QObject {
    Q_OBJECT
private slots:
    void init() { printing::ptouch::forgetNetworkPrinters(); }
    void cleanup() { printing::ptouch::forgetNetworkPrinters(); }
    void chosenLabelIsAllThePrinterGets();
};

void TestPreviewPrintDirect::chosenLabelIsAllThePrinterGets()
{
    MessageRecorder messages;
    QStringList texts;
    for (int i = 1; i <= 100; ++i)
        texts << QStringLiteral("FLAG %1%2").arg(i).arg(QString(i % 3, QLatin1Char('W')));
    NetworkSim chosen, alone;
    QString error;
    QVERIFY2(chosen.start(&error), qPrintable(error));
    QVERIFY2(alone.start(&error), qPrintable(error));

    PreviewDialog preview(tapeRun(texts));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* list = preview.findChild<QListView*>(QStringLiteral("lb_Pages"));
    QVERIFY2(list, "No page list: lb_Pages");
    const QModelIndex row = list->model()->index(49, 0);
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    QCOMPARE(preview.findChild<QAction*>(QStringLiteral("act_Print"))->text(), QStringLiteral("Print 1 label…"));
    printOn(preview, chosen.name);
    QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(chosen.sim.printed(), 1);
    QCOMPARE(preview.findChild<QLabel*>(QStringLiteral("lbl_Done"))->text(),
             QStringLiteral("Sent to the printer \"%1\" (chosen pages only).").arg(chosen.name));

    // The same label made on its own: the printer is sent the very same dots.
    PreviewDialog single(tapeRun({texts[49]}));
    single.show();
    QVERIFY(QTest::qWaitForWindowExposed(&single));
    printOn(single, alone.name);
    QCOMPARE(alone.sim.printed(), 1);
    const ptstream::Stream got = ptstream::decode(chosen.sim.received());
    const ptstream::Stream want = ptstream::decode(alone.sim.received());
    QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
    QVERIFY2(want.error.isEmpty(), qPrintable(want.error));
    QCOMPARE(got.pages.size(), std::size_t(1));
    QCOMPARE(want.pages.size(), std::size_t(1));
    QCOMPARE(got.pages.front().lines(), want.pages.front().lines());
    QVERIFY(got.pages.front().rows == want.pages.front().rows);
    // ... and not the dots of its neighbours, which are of other lengths.
    PreviewDialog neighbour(tapeRun({texts[50]}));
    NetworkSim other;
    QVERIFY2(other.start(&error), qPrintable(error));
    neighbour.show();
    printOn(neighbour, other.name);
    QCOMPARE(other.sim.printed(), 1);
    QVERIFY(ptstream::decode(other.sim.received()).pages.front().rows != got.pages.front().rows);
}

QTEST_MAIN(TestPreviewPrintDirect)
#include "test_preview_print_direct.moc"
